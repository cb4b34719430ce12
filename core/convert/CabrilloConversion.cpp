// CabrilloConversion: a record's columns and each side's exchange found and written as the
// contest's template.
#include "CabrilloConversion.h"

#include "AdifBands.h"
#include "CabrilloColumns.h"
#include "QsoLineWriter.h"
#include "RavenquayFields.h"
#include "Text.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ravenquay {

namespace {

using Field = CabrilloConversion::Field;
using Keep = CabrilloExchange::Keep;

} // namespace

// A record passes through prepare(), which finds the frequency, the mode, the date and calls, then
// the sent and the received side. Each step may add problems, which stop the record, or warnings,
// which do not; with no problem the parts are put into qso_ and when_ for a line writer. convert()
// writes that line at once, and run() does so for a whole log and sorts the lines by time. The
// date, the sent call and the sent exchanges are kept from record to record, so one object serves
// one contest and its records in turn.
CabrilloConversion::CabrilloConversion(const Contest& contest, QString sent, QString call)
    : contest_(contest), exchange_(contest, std::move(sent)), call_(std::move(call)) {}

namespace {

// Whether value is word exactly: a few characters compared in place.
template <size_t N> bool isWord(QStringView value, const char16_t (&word)[N]) noexcept {
    // N counts the closing null, so u"CW" has N = 3 and fits a value of 2 characters. The length
    // is compared first, which keeps the loop inside value.
    if (value.size() != static_cast<qsizetype>(N - 1))
        return false;
    const char16_t* v = value.utf16();
    for (size_t i = 0; i + 1 < N; ++i)
        if (v[i] != word[i])
            return false;
    return true;
}

} // namespace

// The exact upper-case spellings are tried first because this runs for each record that has a
// MODE; other spellings cost a second pass. An empty mode would come out as DG, so modeOf() asks
// only when MODE has text.
QStringView CabrilloConversion::modeCode(QStringView adifMode) {
    // As loggers write them, in upper case: no library call.
    if (isWord(adifMode, u"CW"))
        return u"CW";
    if (isWord(adifMode, u"SSB"))
        return u"PH";
    if (isWord(adifMode, u"RTTY"))
        return u"RY";
    if (isWord(adifMode, u"FT8") || isWord(adifMode, u"FT4"))
        return u"DG";
    // The second pass ignores letter case, so "ssb" becomes PH here, and it adds AM, USB, LSB and
    // FM.
    const auto is = [adifMode](QStringView m) {
        return adifMode.compare(m, Qt::CaseInsensitive) == 0;
    };
    if (is(u"CW"))
        return u"CW";
    if (is(u"SSB") || is(u"AM") || is(u"USB") || is(u"LSB"))
        return u"PH";
    if (is(u"FM"))
        return u"FM";
    if (is(u"RTTY"))
        return u"RY";
    // Whatever is not named above counts as digital, PSK31 for instance, and so does a mode that
    // is simply unknown.
    return u"DG";
}

// The result is -1 unless both values form a real day and minute; the collector's window keeps
// such a record so that prepare() can name the problem. Seconds must be digits but are then
// dropped: 120059 has the same key as 1200.
qint64 CabrilloConversion::startOf(QStringView date, QStringView time) {
    date = CabrilloColumns::trim(date);
    time = CabrilloColumns::trim(time);
    if (date.size() != 8 || !CabrilloColumns::allDigits(date) ||
        (time.size() != 4 && time.size() != 6) || !CabrilloColumns::allDigits(time))
        return -1;
    const int y = CabrilloColumns::digitsValue(date.first(4));
    const int m = CabrilloColumns::digitsValue(date.sliced(4, 2));
    const int d = CabrilloColumns::digitsValue(date.sliced(6, 2));
    const int hh = CabrilloColumns::digitsValue(time.first(2));
    const int mm = CabrilloColumns::digitsValue(time.sliced(2, 2));
    if (!QDate::isValid(y, m, d) || hh > 23 || mm > 59)
        return -1;
    return timeKey(y, m, d, hh, mm);
}

// Brings a window limit to the same scale as startOf(): UTC, to the minute, so 12:00:30 counts as
// 12:00. An invalid moment gives -1, which the collector takes as no limit on that side.
qint64 CabrilloConversion::timeKey(const QDateTime& moment) {
    if (!moment.isValid())
        return -1;
    const QDateTime utc = moment.toUTC();
    return timeKey(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                   utc.time().minute());
}

QString CabrilloConversion::frequencyColumn(QStringView freq, QStringView band) {
    // The text may point into room, which ends with this call, so it is copied out by toString().
    FrequencyRoom room;
    return CabrilloColumns::frequencyText(freq, band, room).toString();
}

// Written only by a prepare() that returns true with warnings, so it is read right after one; at
// other times it still names an earlier record.
QString CabrilloConversion::named() const {
    return named_;
}

// An empty list of bands allows every band. FREQ decides before BAND, so 7.025 MHz counts as 40m
// even where BAND says 20m. problem is written only when the answer is false, and prepare() makes
// a warning of it, not a problem.
bool CabrilloConversion::allowedBand(Record record, QString& problem) const {
    if (contest_.bands.isEmpty())
        return true;
    const QStringView band = CabrilloColumns::bandOf(record[static_cast<size_t>(Field::Freq)],
                                                     record[static_cast<size_t>(Field::Band)]);
    if (!band.isEmpty() && contest_.bands.contains(band, Qt::CaseInsensitive))
        return true;
    problem = band.isEmpty() ? QStringLiteral("no band of %1 (%2)")
                                   .arg(contest_.names.front(), contest_.bands.join(u' '))
                             : QStringLiteral("band %1 is not one of %2 (%3)")
                                   .arg(band.toString().toLower(), contest_.names.front(),
                                        contest_.bands.join(u' '));
    return false;
}

// Appends to line, so a caller that reuses the string empties it first, as run() does. On false,
// line is untouched and problem says why.
bool CabrilloConversion::convert(Record record, qsizetype number, QString& line, QString& problem) {
    if (!prepare(record, number, problem))
        return false;
    QsoLineWriter::append(qso_, line);
    return true;
}

QStringView CabrilloConversion::modeOf(Record record, QStringList& problems) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    // The mode: MODE's letters; without MODE, the code this program kept
    // beside the record, else the contest's only mode.
    QStringView mode;
    const QStringView adifMode = CabrilloColumns::trim(value(Field::Mode));
    const QStringView kept = CabrilloColumns::trim(value(Field::CabrilloMode));
    if (!adifMode.isEmpty()) {
        mode = modeCode(adifMode);
    } else if (!kept.isEmpty()) {
        // mode_ is a member because the view returned may point into it and must last until the
        // line is written.
        mode = exchange_.ascii(kept, mode_, Keep::ForThisRecord);
        if (!ContestTable::isModeCode(mode)) {
            // A code no list knows ("CW/Digital") is the log's to answer
            // for: written as logged, letter case and all; the check calls
            // it the error it is.
            if (AsciiTransliterator::isPrintableAscii(kept)) {
                mode = kept;
            } else {
                mode_ = exchange_.transliterator().toAscii(kept).trimmed();
                mode = mode_;
            }
            // Blanks part the columns of a QSO line, so a mode such as "CW DIGITAL" would shift
            // all that follow; it is a problem, not a warning.
            if (CabrilloColumns::holdsBlank(mode)) {
                problems.append(QStringLiteral("the mode '%1' holds a blank").arg(mode));
                return mode;
            }
            warnings_.append(
                QStringLiteral("mode '%1' is no Cabrillo mode (CW, PH, FM, RY or DG): written "
                               "as logged")
                    .arg(mode));
            // Returning here passes over the contest's own list of modes, so an unknown code is
            // warned of once rather than twice.
            return mode;
        }
    } else if (contest_.modes.size() == 1) {
        mode = contest_.modes.front();
    }
    // A mode the contest does not list still gets its line, with a warning; only a missing mode
    // stops the record. An empty list accepts any mode.
    if (mode.isEmpty())
        problems.append(QStringLiteral("no MODE"));
    else if (!contest_.modes.isEmpty() && !contest_.modes.contains(mode))
        warnings_.append(QStringLiteral("mode %1 is not one of %2 (%3)")
                             .arg(mode, contest_.names.front(), contest_.modes.join(u' ')));
    return mode;
}

void CabrilloConversion::takeDateAndCalls(Record record, QStringList& problems, QStringView& time,
                                          QStringView& receivedCall) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    // Records of a log mostly share their date and sent call with the record
    // before: what was made of them then stands.
    const QStringView qsoDate = CabrilloColumns::trim(value(Field::QsoDate));
    // dateIsReal_ is kept along with date_, and the test of it stands outside this block, so a bad
    // date shared by ten records is reported for all ten.
    if (!lastDate_.holds(qsoDate)) {
        lastDate_.keep(qsoDate);
        dateIsReal_ = CabrilloColumns::cabrilloDate(qsoDate, date_);
    }
    if (!dateIsReal_)
        problems.append(QStringLiteral("no real QSO_DATE"));
    time = CabrilloColumns::cabrilloTime(CabrilloColumns::trim(value(Field::TimeOn)));
    if (time.isEmpty())
        problems.append(QStringLiteral("no real TIME_ON"));
    const QStringView station = CabrilloColumns::trim(value(Field::StationCallsign));
    const QStringView sentCall = station.isEmpty() ? value(Field::Operator) : station;
    // sentCall_, usedGivenCall_ and sentPlace_ all follow from this one value and must change
    // together. The place is looked up after the given call has been filled in, so a record
    // without a call gets the place of call_.
    if (!lastSentCall_.holds(sentCall)) {
        lastSentCall_.keep(sentCall);
        exchange_.ascii(sentCall, sentCall_, Keep::ForLaterRecords);
        usedGivenCall_ = sentCall_.isEmpty();
        if (usedGivenCall_)
            sentCall_ = call_;
        sentPlace_ = contest_.sentPlaces.empty() ? QStringView() : contest_.placeOf(sentCall_);
    }
    // Reached empty only when the record has no call and call_ is empty too.
    if (sentCall_.isEmpty())
        problems.append(QStringLiteral("no STATION_CALLSIGN"));
    else if (CabrilloColumns::holdsBlank(sentCall_))
        problems.append(QStringLiteral("the sent call '%1' holds a blank").arg(sentCall_));
    receivedCall = exchange_.ascii(value(Field::Call), receivedCall_, Keep::ForThisRecord);
    if (receivedCall.isEmpty())
        problems.append(QStringLiteral("no CALL"));
    else if (CabrilloColumns::holdsBlank(receivedCall))
        problems.append(QStringLiteral("the call '%1' holds a blank").arg(receivedCall));
}

void CabrilloConversion::takeSent(Record record, QStringList& problems) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    // A station mostly sends one of a few exchanges: the tokens of one of the
    // last two stand when the fields it came from are the same.
    if (!sentExchanges_.find(record)) {
        // The one used less recently makes way.
        CabrilloSentExchanges::Exchange& made = sentExchanges_.makeWay();
        // STX_STRING comes before the sent exchange of the settings; when that is empty, the span
        // is cut to 1 so that no empty candidate is offered.
        const QStringView sentCandidates[] = {value(Field::StxString), exchange_.sent()};
        const std::span<const QStringView> sentFrom(sentCandidates,
                                                    exchange_.sent().isEmpty() ? 1 : 2);
        made.warning.clear();
        // A contest outside the table has no row to fill, so the test stops before fill() and the
        // side is taken as logged below.
        bool fits = !contest_.outsideTable() &&
                    exchange_.fill(contest_.sent, contest_.sentPlaces, sentPlace_, record, true,
                                   sentFrom, made.side, made.warning);
        if (!fits) {
            // The reason goes into a string of its own, so that made.warning still holds what
            // fill() said: the side can be written as logged and carry that warning.
            QString nothing;
            fits = exchange_.asLogged(contest_.sent, contest_.sentPlaces, sentPlace_, record, true,
                                      made.side, nothing);
            if (!fits)
                problems.append(nothing);
        }
        // Kept only when it worked. A record that failed is worked out afresh if its fields come
        // again, and so is reported again.
        if (fits)
            sentExchanges_.keep(record);
    }
    // The warning is stored with the exchange, so each record that reuses the tokens repeats it.
    if (!sentExchanges_.last().warning.isEmpty())
        warnings_.append(sentExchanges_.last().warning);
}

void CabrilloConversion::takeReceived(Record record, QStringView receivedCall,
                                      QStringList& problems) {
    QString why;
    const QStringView receivedCandidates[] = {CabrilloExchange::receivedString(record)};
    // The place belongs to the other station's call, so takeDateAndCalls() must have run. Contests
    // without received places skip the lookup.
    const QStringView receivedPlace =
        contest_.receivedPlaces.empty() ? QStringView() : contest_.placeOf(receivedCall);
    if (contest_.outsideTable() ||
        !exchange_.fill(contest_.received, contest_.receivedPlaces, receivedPlace, record, false,
                        receivedCandidates, receivedSide_, why)) {
        // why holds fill()'s reason at this point and must be taken now, as asLogged() is given
        // the same string. The first reason is a warning, since the side may still be written as
        // logged; the second is a problem.
        if (!contest_.outsideTable())
            warnings_.append(why);
        if (!exchange_.asLogged(contest_.received, contest_.receivedPlaces, receivedPlace, record,
                                false, receivedSide_, why))
            problems.append(why);
    }
    // Without a row the table cannot tell a short side; two sides of unequal
    // length mostly mean one lacks what the other station sent or received.
    if (contest_.outsideTable() && problems.isEmpty()) {
        // An example: 2 tokens sent and 1 received give a warning, while 2 and 2 pass without one.
        // The sent side is read from sentExchanges_, so takeSent() has to come first.
        const size_t sent = sentExchanges_.last().side.kinds.size();
        const size_t received = receivedSide_.kinds.size();
        if (sent != received)
            warnings_.append(QStringLiteral("the sent exchange has %1 token%2, the received %3: "
                                            "one side may lack part of the exchange (%4, or a "
                                            "row for %5 in CONTESTS.txt)")
                                 .arg(sent)
                                 .arg(sent == 1 ? QString() : QStringLiteral("s"))
                                 .arg(received)
                                 .arg(CabrilloExchange::kReceivedSettles, contest_.names.front()));
    }
}

// Called only when the record has no problems: the slices below count on date_ being ten
// characters and time four.
void CabrilloConversion::fillQso(Record record, QStringView frequency, QStringView mode,
                                 QStringView time, QStringView receivedCall) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    const QStringView transmitter = CabrilloColumns::trim(value(Field::Transmitter));
    // Every member set: clearing the whole first costs more than the rest.
    CabrilloQso& qso = qso_;
    qso.frequency = frequency;
    qso.mode = mode;
    qso.date = date_;
    qso.time = time;
    qso.sentCall = sentCall_;
    const Side& sentSide = sentExchanges_.last().side;
    qso.sentKinds = sentSide.kinds;
    // kinds says how many tokens the side has, and the span is cut to that length so the two stay
    // in step.
    qso.sent = std::span<const QStringView>(sentSide.tokens).first(sentSide.kinds.size());
    qso.receivedCall = receivedCall;
    qso.receivedKinds = receivedSide_.kinds;
    qso.received =
        std::span<const QStringView>(receivedSide_.tokens).first(receivedSide_.kinds.size());
    const QStringView xQso = CabrilloColumns::trim(value(Field::XQso));
    // A single Y in either case sets the mark; "YES" or "1" does not.
    qso.xQso = xQso.size() == 1 && (xQso.front() == u'Y' || xQso.front() == u'y');
    // Just one digit is taken as the transmitter; "12" or "A" leaves the column empty, with no
    // warning.
    qso.transmitter = transmitter.size() == 1 && CabrilloColumns::isDigit(transmitter.front())
                          ? transmitter
                          : QStringView();
    // From the checked digits: yyyy-mm-dd and hhmm.
    const QStringView date = date_;
    // In 2023-11-25 the year starts at 0, the month at 5 and the day at 8, the dashes being
    // stepped over.
    when_ = timeKey(CabrilloColumns::digitsValue(date.first(4)),
                    CabrilloColumns::digitsValue(date.sliced(5, 2)),
                    CabrilloColumns::digitsValue(date.sliced(8, 2)),
                    CabrilloColumns::digitsValue(time.first(2)),
                    CabrilloColumns::digitsValue(time.sliced(2, 2)));
}

// Each step runs even after an earlier one has failed, so one message names all that is wrong with
// the record. The calls must come before the two sides, which use their places, and the sent side
// before the received, which is compared with it. On false, qso_ and when_ are not set for this
// record and must not be used.
bool CabrilloConversion::prepare(Record record, qsizetype number, QString& problem) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    QStringList problems;
    QString why;
    warnings_.clear();

    // The digits are written into frequencyRoom_, a member, because the view has to outlast this
    // call.
    const QStringView frequency =
        CabrilloColumns::frequencyText(value(Field::Freq), value(Field::Band), frequencyRoom_);
    if (frequency.isEmpty())
        problems.append(QStringLiteral("no frequency or band a Cabrillo log can write"));
    else if (!allowedBand(record, why))
        warnings_.append(why);

    const QStringView mode = modeOf(record, problems);

    QStringView time;
    QStringView receivedCall;
    takeDateAndCalls(record, problems, time, receivedCall);

    takeSent(record, problems);
    takeReceived(record, receivedCall, problems);

    // A record without a time reads "record 7 (K1AB 20231125, no TIME_ON): no real TIME_ON",
    // further problems following after semicolons.
    if (!problems.isEmpty()) {
        problem = QStringLiteral("record %1 (%2): %3")
                      .arg(number)
                      .arg(CabrilloColumns::recordNamed(
                               receivedCall, CabrilloColumns::trim(value(Field::QsoDate)),
                               CabrilloColumns::trim(value(Field::TimeOn))),
                           problems.join(u"; "));
        return false;
    }
    // The name is built only for a record with warnings, which spares the others the cost of the
    // string.
    if (!warnings_.isEmpty())
        named_ =
            CabrilloColumns::recordNamed(receivedCall, CabrilloColumns::trim(value(Field::QsoDate)),
                                         CabrilloColumns::trim(value(Field::TimeOn)));
    fillQso(record, frequency, mode, time, receivedCall);
    return true;
}

// An empty indexes stands for the whole log, not for no records; a caller whose selection is empty
// must not call this. A record that fails goes to problems and the run carries on with the next.
CabrilloConversion::Result CabrilloConversion::run(const AdifLog& log,
                                                   const std::vector<qsizetype>& indexes) {
    Result result;
    const qsizetype n = indexes.empty() ? log.size() : static_cast<qsizetype>(indexes.size());
    result.lines.reserve(static_cast<size_t>(n));
    QString line;
    QString problem;
    for (qsizetype i = 0; i < n; ++i) {
        const AdifRecord record = log.record(indexes.empty() ? i : indexes[static_cast<size_t>(i)]);
        line.truncate(0);
        if (convert(valuesOf(record), record.number(), line, problem)) {
            // when_ still belongs to this record here; the next convert() that succeeds replaces
            // it.
            result.lines.push_back({line, when_, record.number()});
            if (!warnings_.isEmpty())
                result.warnings.push_back(
                    {record.number(), QStringLiteral("record %1 (%2): %3")
                                          .arg(record.number())
                                          .arg(named_, warnings_.join(u"; "))});
        } else {
            result.problems.push_back({record.number(), problem});
        }
    }
    // The sort is stable, so records of the same minute stay in the order they were read: 1201,
    // 1200 (a), 1200 (b) becomes 1200 (a), 1200 (b), 1201.
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const Line& a, const Line& b) { return a.when < b.when; });
    return result;
}

} // namespace ravenquay
