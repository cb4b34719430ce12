// CabrilloColumns: a record's columns read for a Cabrillo line: trimmed values, digits,
// the date, the time, the frequency column and the band, and how a problem names a record.
#pragma once

#include "AdifBands.h"
#include "Text.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace ravenquay {

// A record's columns as a Cabrillo line has them. Inline in the header: each is
// called for every record of a log.
class CabrilloColumns {
public:
    static constexpr qint64 kThirtyMegahertz = 300000; // in units of 100 Hz
    // Room for the digits of a frequency column.
    using FrequencyRoom = std::array<char16_t, 24>;

    // value without blanks (or control characters) around it, Unicode's blanks
    // beyond ASCII too: the library is asked only for those.
    static QStringView trim(QStringView value) noexcept {
        value = text::trim(value);
        if (!value.isEmpty() && (value.front().unicode() >= 0x80 || value.back().unicode() >= 0x80))
            return value.trimmed();
        return value;
    }

    static constexpr bool isDigit(QChar c) noexcept { return c >= u'0' && c <= u'9'; }

    static bool allDigits(QStringView s) noexcept {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), isDigit);
    }

    static int digitsValue(QStringView digits) noexcept {
        int n = 0;
        for (const QChar c : digits)
            n = n * 10 + (c.unicode() - u'0');
        return n;
    }

    // The blank-separated words of text.
    template <typename Tokens> static void split(QStringView text, Tokens& out) {
        out.clear();
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            while (i < n && text[i].isSpace())
                ++i;
            const qsizetype start = i;
            while (i < n && !text[i].isSpace())
                ++i;
            if (i > start)
                out.push_back(text.sliced(start, i - start));
        }
    }

    // The digits of n, n >= 0, written to end at end; returns where they start.
    static char16_t* digitsBefore(char16_t* end, qint64 n) noexcept {
        do {
            *--end = static_cast<char16_t>(u'0' + n % 10);
            n /= 10;
        } while (n > 0);
        return end;
    }

    // yyyymmdd of a real day as yyyy-mm-dd in out; false otherwise.
    static bool cabrilloDate(QStringView adif, QString& out) {
        if (adif.size() != 8 || !allDigits(adif) ||
            !QDate::isValid(digitsValue(adif.first(4)), digitsValue(adif.sliced(4, 2)),
                            digitsValue(adif.sliced(6, 2)))) {
            out.truncate(0);
            return false;
        }
        out.resize(10);
        char16_t* o = reinterpret_cast<char16_t*>(out.data());
        const char16_t* d = adif.utf16();
        std::copy(d, d + 4, o);
        o[4] = u'-';
        o[5] = d[4];
        o[6] = d[5];
        o[7] = u'-';
        o[8] = d[6];
        o[9] = d[7];
        return true;
    }

    // hhmm of hhmm or hhmmss, a real time of day; empty otherwise.
    static QStringView cabrilloTime(QStringView adif) noexcept {
        if ((adif.size() != 4 && adif.size() != 6) || !allDigits(adif) ||
            digitsValue(adif.first(2)) > 23 || digitsValue(adif.sliced(2, 2)) > 59)
            return {};
        return adif.first(4);
    }

    // A frequency given in MHz, in Hz; false when freq is none. Digits with a
    // decimal point, as loggers write them, are read exactly and without a
    // locale's help; anything else goes to the general number reader.
    static bool hertz(QStringView freq, qint64& hz) {
        freq = trim(freq);
        if (freq.isEmpty())
            return false;
        constexpr qint64 kMaxMegahertz = 10000000;
        qint64 whole = 0;
        qint64 micro = 0; // the fraction in millionths
        int decimals = 0;
        bool point = false;
        bool roundUp = false;
        qsizetype i = 0;
        for (; i < freq.size(); ++i) {
            const QChar c = freq[i];
            if (isDigit(c)) {
                const int d = c.unicode() - u'0';
                if (!point) {
                    whole = whole * 10 + d;
                    if (whole >= kMaxMegahertz)
                        return false;
                } else if (decimals < 6) {
                    micro = micro * 10 + d;
                    ++decimals;
                } else if (decimals++ == 6) {
                    roundUp = d >= 5;
                }
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (i == freq.size() && freq.size() > (point ? 1 : 0)) {
            for (int k = std::min(decimals, 6); k < 6; ++k)
                micro *= 10;
            hz = whole * 1000000 + micro + (roundUp ? 1 : 0);
            return hz > 0;
        }
        bool ok = false;
        const double mhz = freq.toDouble(&ok);
        if (!ok || !std::isfinite(mhz) || mhz <= 0 || mhz >= kMaxMegahertz)
            return false;
        hz = std::llround(mhz * 1e6);
        return hz > 0;
    }

    // The frequency column (see frequencyColumn): digits in room, or a band
    // designator as the band table has it.
    static QStringView frequencyText(QStringView freq, QStringView band, FrequencyRoom& room) {
        band = trim(band);
        char16_t* const end = room.data() + room.size();
        qint64 hz = 0;
        if (hertz(freq, hz)) {
            if (hz < kThirtyMegahertz * 100) {
                const char16_t* start = digitsBefore(end, (hz + 500) / 1000);
                return QStringView(start, end);
            }
            const QStringView held = AdifBands::bandAt((hz + 50) / 100);
            return AdifBands::designatorOf(held.isEmpty() ? band : held);
        }
        const qint64 edge = AdifBands::lowerEdge(band);
        if (edge < 0)
            return {};
        if (edge >= kThirtyMegahertz)
            return AdifBands::designatorOf(band);
        char16_t* start = end;
        if (edge % 10 != 0) {
            start = digitsBefore(start, edge % 10);
            *--start = u'.';
        }
        start = digitsBefore(start, edge / 10);
        return QStringView(start, end);
    }

    // The band of a record: FREQ's when it lies in one, else BAND's.
    static QStringView bandOf(QStringView freq, QStringView band) {
        qint64 hz = 0;
        if (hertz(freq, hz)) {
            const QStringView held = AdifBands::bandAt((hz + 50) / 100);
            if (!held.isEmpty())
                return held;
        }
        band = trim(band);
        return AdifBands::lowerEdge(band) < 0 ? QStringView() : band;
    }

    // How a problem names a record: "K1AB 20231125 1200", and what is missing
    // said rather than left blank: "K1AB 20231125, no TIME_ON", "?, no QSO_DATE
    // or TIME_ON".
    static QString recordNamed(QStringView call, QStringView date, QStringView time);

    static bool holdsBlank(QStringView text) noexcept {
        return std::find(text.begin(), text.end(), QChar(u' ')) != text.end();
    }
};

} // namespace ravenquay
