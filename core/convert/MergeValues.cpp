// MergeValues: dates, times, bands and modes read as the merge matches by them; values
// compared without blanks, letter case and leading zeros.
#include "MergeValues.h"

#include "AdifBands.h"
#include "Text.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace ravenquay {

namespace {

constexpr char16_t lower(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Only ASCII digits pass, as digits() subtracts '0' from each. An empty view fails, so a blank
// value is never read as a number.
bool allDigits(QStringView s) noexcept {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Checks nothing itself: secondsOf passes two or four characters that allDigits has accepted, so n
// stays below 10000.
int digits(QStringView s) noexcept {
    int n = 0;
    for (const QChar c : s)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d) noexcept {
    // The year is counted from March, which puts the leap day at its end: January and February
    // belong to the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Days since 1 March: 0 for 1 March, 306 for 1 January.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 lead from 0000-03-01 to 1970-01-01. That day has y
    // 1969, era 4, yoe 369 and doe 135080: 584388 + 135080 - 719468 = 0.
    return qint64{era} * 146097 + doe - 719468;
}

} // namespace

qint64 MergeValues::secondsOf(QStringView date, QStringView time) noexcept {
    date = text::trim(date);
    time = text::trim(time);
    // The lengths are settled first, since the slices below rely on them.
    if (date.size() != 8 || !allDigits(date) || (time.size() != 4 && time.size() != 6) ||
        !allDigits(time))
        return -1;
    const int y = digits(date.first(4));
    const int m = digits(date.sliced(4, 2));
    const int d = digits(date.sliced(6, 2));
    constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays. February has 29 there, so leap decides on that
    // day: 19000229 is refused, 20000229 taken.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return -1;
    const int h = digits(time.first(2));
    const int mi = digits(time.sliced(2, 2));
    // A time without seconds counts as second 0: 1230 equals 123000.
    const int s = time.size() == 6 ? digits(time.sliced(4, 2)) : 0;
    if (h > 23 || mi > 59 || s > 59)
        return -1;
    return daysFromCivil(y, m, d) * 86400 + h * 3600 + mi * 60 + s;
}

// Seconds within the minute are dropped: 90061 gives "19700102 0101".
QString MergeValues::dateAndTime(qint64 seconds) {
    const QDate date = QDate(1970, 1, 1).addDays(seconds / 86400);
    const qint64 clock = seconds % 86400;
    return QStringLiteral("%1 %2%3")
        .arg(date.toString(QStringLiteral("yyyyMMdd")))
        .arg(clock / 3600, 2, 10, QLatin1Char('0'))
        .arg(clock / 60 % 60, 2, 10, QLatin1Char('0'));
}

int MergeValues::modeGroup(QStringView mode) {
    mode = text::trim(mode);
    if (mode.isEmpty())
        return -1;
    // Up to twelve letters in upper case, compared at once: this runs for
    // every record of the logbook.
    constexpr qsizetype kLongest = 12; // DIGITALVOICE
    // Keeps the copy within name; a longer mode could equal none of the words below and would end
    // in group 4 anyway.
    if (mode.size() > kLongest)
        return 4;
    char16_t name[kLongest];
    for (qsizetype i = 0; i < mode.size(); ++i)
        name[i] = MergeValues::upper(mode[i].unicode());
    const QStringView m(name, mode.size());
    const auto is = [m](QStringView word) { return text::equals(m, word); };
    if (is(u"CW"))
        return 0;
    if (is(u"SSB") || is(u"AM") || is(u"USB") || is(u"LSB") || is(u"PH") || is(u"DIGITALVOICE"))
        return 1;
    if (is(u"FM"))
        return 2;
    if (is(u"RTTY") || is(u"RY"))
        return 3;
    return 4;
}

quint64 MergeValues::packedBand(QStringView band) {
    band = text::trim(band);
    // Eight characters of eight bits fill the number; a ninth would push the first out.
    if (band.isEmpty() || band.size() > 8)
        return 0;
    quint64 packed = 0;
    for (const QChar c : band) {
        // Each character must fit one byte and differ from 0, which unpackedBand takes for an
        // unused place.
        if (c.unicode() <= u' ' || c.unicode() >= 0x7F)
            return 0;
        // "20M" and "20m" both become 0x32306D.
        packed = packed << 8 | lower(c.unicode());
    }
    return packed;
}

QString MergeValues::unpackedBand(quint64 packed) {
    QString band;
    // From the highest byte down, so the letters come out in order; a short name's leading zero
    // bytes are skipped.
    for (int shift = 56; shift >= 0; shift -= 8)
        if (const auto c = static_cast<char16_t>(packed >> shift & 0xFF))
            band.append(QChar(c));
    return band;
}

QStringView MergeValues::bandOfFrequency(QStringView freq) {
    bool ok = false;
    const double mhz = text::trim(freq).toDouble(&ok);
    // Written as !(mhz > 0) so that NaN fails too; the upper limit keeps llround in range.
    if (!ok || !(mhz > 0) || mhz > 1e7)
        return {};
    // In steps of 100 Hz: 14.074 becomes 140740, rounded because the product may fall just short
    // of it.
    return AdifBands::bandAt(static_cast<qint64>(std::llround(mhz * 1e4)));
}

bool MergeValues::sameValue(QStringView a, QStringView b) {
    a = text::trim(a);
    b = text::trim(b);
    if (allDigits(a) && allDigits(b)) {
        // The last digit stays, so "000" becomes "0". Comparing the remaining text lets numbers of
        // any length match without overflow.
        while (a.size() > 1 && a.front() == u'0')
            a = a.sliced(1);
        while (b.size() > 1 && b.front() == u'0')
            b = b.sliced(1);
        return a == b;
    }
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace ravenquay
