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
#include <tuple>
#include <utility>

namespace ravenquay {

namespace {

using Field = CabrilloConversion::Field;

constexpr QStringView kFieldNames[] = {
    u"CALL",
    u"QSO_DATE",
    u"TIME_ON",
    u"BAND",
    u"FREQ",
    u"MODE",
    u"STATION_CALLSIGN",
    u"OPERATOR",
    u"RST_SENT",
    u"RST_RCVD",
    u"STX",
    u"SRX",
    u"STX_STRING",
    u"SRX_STRING",
    u"MY_CQ_ZONE",
    u"CQZ",
    u"MY_ITU_ZONE",
    u"ITUZ",
    u"MY_STATE",
    u"STATE",
    u"MY_ARRL_SECT",
    u"ARRL_SECT",
    u"PRECEDENCE",
    u"CHECK",
    u"CLASS",
    u"MY_NAME",
    u"NAME",
    u"TX_PWR",
    u"RX_PWR",
    u"MY_GRIDSQUARE",
    u"GRIDSQUARE",
    u"MY_IOTA",
    u"IOTA",
    u"DARC_DOK",
    u"AGE",
    u"APP_N1MM_EXCHANGE1",
    u"CONTEST_ID",
    u"APP_RAVENQUAY_XQSO",
    u"APP_RAVENQUAY_MODE",
    u"APP_RAVENQUAY_TX",
};
static_assert(std::size(kFieldNames) == CabrilloConversion::kFieldCount);

// The fields in which loggers keep the received exchange as copied, for a
// contest ADIF (or the logger) has no field of: read where SRX_STRING is
// empty, in this order. Only a received exchange's field belongs here.
constexpr Field kLoggerReceivedFields[] = {
    Field::N1mmExchange1, // N1MM Logger+: "Exchange 1" of its entry window
};

// What settles a side that a record does not hold, for the messages.
constexpr QStringView kSentSettles = u"--sent or the Cabrillo Header window's Sent settles it";
constexpr QStringView kReceivedSettles =
    u"an export from the logger that holds the exchange settles it";

} // namespace

std::span<const QStringView> CabrilloConversion::fieldNames() {
    return kFieldNames;
}

CabrilloConversion::Values CabrilloConversion::valuesOf(const AdifRecord& record) {
    Values values;
    for (size_t i = 0; i < kFieldCount; ++i)
        values[i] = record.value(kFieldNames[i]);
    return values;
}

CabrilloConversion::CabrilloConversion(const Contest& contest, QString sent, QString call)
    : contest_(contest), call_(std::move(call)) {
    sent_ = ascii(sent, sent_, Keep::ForLaterRecords).toString().simplified();
}

namespace {

// Whether value is word exactly: a few characters compared in place.
template <size_t N> bool isWord(QStringView value, const char16_t (&word)[N]) noexcept {
    if (value.size() != static_cast<qsizetype>(N - 1))
        return false;
    const char16_t* v = value.utf16();
    for (size_t i = 0; i + 1 < N; ++i)
        if (v[i] != word[i])
            return false;
    return true;
}

} // namespace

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
    return u"DG";
}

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

qint64 CabrilloConversion::timeKey(const QDateTime& moment) {
    if (!moment.isValid())
        return -1;
    const QDateTime utc = moment.toUTC();
    return timeKey(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                   utc.time().minute());
}

QString CabrilloConversion::frequencyColumn(QStringView freq, QStringView band) {
    FrequencyRoom room;
    return CabrilloColumns::frequencyText(freq, band, room).toString();
}

QStringView CabrilloConversion::ascii(QStringView value, QString& out, Keep keep) {
    value = CabrilloColumns::trim(value);
    const qsizetype n = value.size();
    const char16_t* const in = value.utf16();
    // Printable ASCII in upper case, as nearly every value is, stands as it is
    // unless it must outlive the record.
    bool printable = true;
    bool upper = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        printable &= static_cast<char16_t>(u - 32) <= 94;
        upper &= !(u >= u'a' && u <= u'z');
    }
    if (!printable) {
        // Anything else goes to the transliteration.
        out = transliterator_.toAscii(value).trimmed().toUpper();
        return out;
    }
    if (upper && keep == Keep::ForThisRecord)
        return value;
    out.resize(n);
    char16_t* const o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        o[i] = (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
    }
    return out;
}

// The value of a template token from the record's typed fields into out;
// empty when it has none. The sent side has no field for precedence, check,
// class, DOK or age.
QStringView CabrilloConversion::typedValue(TokenKind kind, Record record, bool mine, QString& out) {
    // The sent side's values stand for later records too.
    const Keep keep = mine ? Keep::ForLaterRecords : Keep::ForThisRecord;
    const auto field = [record, mine](Field myField, Field theirField) {
        return record[static_cast<size_t>(mine ? myField : theirField)];
    };
    const auto theirs = [record, mine](Field f) {
        return mine ? QStringView() : record[static_cast<size_t>(f)];
    };
    switch (kind) {
    case TokenKind::Report:
        return ascii(field(Field::RstSent, Field::RstRcvd), out, keep);
    case TokenKind::Serial:
        return ascii(field(Field::Stx, Field::Srx), out, keep);
    case TokenKind::CqZone:
        return ascii(field(Field::MyCqZone, Field::Cqz), out, keep);
    case TokenKind::ItuZone:
        return ascii(field(Field::MyItuZone, Field::Ituz), out, keep);
    case TokenKind::State:
    case TokenKind::District:
        return ascii(field(Field::MyState, Field::State), out, keep);
    case TokenKind::Section:
        return ascii(field(Field::MyArrlSect, Field::ArrlSect), out, keep);
    case TokenKind::Name: {
        // A logbook keeps the whole name; the exchange is one word of it.
        const QStringView name = ascii(field(Field::MyName, Field::Name), out, keep);
        const qsizetype blank = name.indexOf(u' ');
        return blank >= 0 ? name.first(blank) : name;
    }
    case TokenKind::Power:
        return ascii(field(Field::TxPwr, Field::RxPwr), out, keep);
    case TokenKind::Locator: {
        // Contests exchange the four-character square.
        const QStringView grid =
            CabrilloColumns::trim(field(Field::MyGridsquare, Field::Gridsquare));
        return ascii(grid.first(std::min<qsizetype>(4, grid.size())), out, keep);
    }
    case TokenKind::Iota:
        return ascii(field(Field::MyIota, Field::Iota), out, keep);
    case TokenKind::Precedence:
        return ascii(theirs(Field::Precedence), out, keep);
    case TokenKind::Check:
        return ascii(theirs(Field::Check), out, keep);
    case TokenKind::Class:
        return ascii(theirs(Field::Class), out, keep);
    case TokenKind::Dok:
        return ascii(theirs(Field::DarcDok), out, keep);
    case TokenKind::Age:
        return ascii(theirs(Field::Age), out, keep);
    case TokenKind::Text:
        break;
    }
    return {};
}

bool CabrilloConversion::fill(const std::vector<ExchangeTemplate>& side,
                              const std::vector<QStringList>& places, QStringView place,
                              Record record, bool mine, std::span<const QStringView> candidates,
                              Side& out, QString& problem) {
    const bool byPlace = ExchangeFit::someFor(places, place);
    const auto take = [&out](const ExchangeTemplate& kinds) {
        out.kinds.clear();
        for (const ExchangeToken& k : kinds)
            out.kinds.push_back(k.kind);
        return true;
    };
    QString firstProblem;
    bool firstMissing = false; // the first problem is a token the record lacks
    Tokens given;
    for (const QStringView candidate : candidates) {
        CabrilloColumns::split(
            ascii(candidate, out.given, mine ? Keep::ForLaterRecords : Keep::ForThisRecord), given);
        if (!given.isEmpty() && given.size() <= kMaxTokens) {
            const ExchangeFit::Fit whole =
                ExchangeFit::fit(side, given, places, place, contest_.codes.get());
            if (whole.alternative >= 0) {
                std::copy(given.begin(), given.end(), out.tokens.begin());
                return take(side[static_cast<size_t>(whole.alternative)]);
            }
            if (firstProblem.isEmpty())
                firstProblem = whole.problem;
        }
        // The typed fields, the given tokens filling what they leave open.
        for (size_t a = 0; a < side.size(); ++a) {
            const ExchangeTemplate& kinds = side[a];
            if (kinds.size() > static_cast<size_t>(kMaxTokens) ||
                (byPlace && !ExchangeFit::isFor(places, a, place)))
                continue;
            qsizetype next = 0;
            bool fits = true;
            for (size_t i = 0; i < kinds.size() && fits; ++i) {
                QStringView t = typedValue(kinds[i].kind, record, mine, out.typed[i]);
                if (t.isEmpty() && next < given.size())
                    t = given[next++];
                out.tokens[i] = t;
                fits = !t.isEmpty() && ExchangeFit::fits(kinds[i], t, contest_.codes.get());
                if (!fits && firstProblem.isEmpty()) {
                    const QStringView kind = TokenKinds::name(kinds[i].kind);
                    firstMissing = t.isEmpty();
                    firstProblem = t.isEmpty() ? QStringLiteral("no %1").arg(kind)
                                               : QStringLiteral("'%1' is no %2").arg(t, kind);
                }
            }
            if (fits)
                return take(kinds);
        }
    }
    problem = QStringLiteral("the %1 exchange does not fit %2: %3")
                  .arg(mine ? u"sent" : u"received", contest_.names.front(), firstProblem);
    // The station's own exchange is settled by giving it; one the other
    // station sent only by the log that holds it. A value logged wrong is
    // as the operator logged it.
    if (mine)
        problem += QStringLiteral(" (%1)").arg(kSentSettles);
    else if (firstMissing)
        problem += QStringLiteral(" (%1)").arg(kReceivedSettles);
    return false;
}

bool CabrilloConversion::asLogged(const std::vector<ExchangeTemplate>& side,
                                  const std::vector<QStringList>& places, QStringView place,
                                  Record record, bool mine, Side& out, QString& problem) {
    const bool byPlace = ExchangeFit::someFor(places, place);
    const Keep keep = mine ? Keep::ForLaterRecords : Keep::ForThisRecord;
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    Tokens tokens;
    CabrilloColumns::split(
        ascii(mine ? value(Field::StxString) : receivedString(record), out.given, keep), tokens);
    if (!tokens.isEmpty()) {
        const QStringView report =
            ascii(value(mine ? Field::RstSent : Field::RstRcvd), out.typed[0], keep);
        if (!report.isEmpty() && tokens.front() != report)
            tokens.insert(tokens.cbegin(), report);
    } else if (side.empty()) {
        for (const auto& [i, f] : {std::pair{0, mine ? Field::RstSent : Field::RstRcvd},
                                   std::pair{1, mine ? Field::Stx : Field::Srx}}) {
            const QStringView t = ascii(value(f), out.typed[static_cast<size_t>(i)], keep);
            if (!t.isEmpty())
                tokens.push_back(t);
        }
    } else {
        // The alternative whose typed fields hold the most.
        const ExchangeTemplate* most = nullptr;
        qsizetype held = 0;
        for (size_t a = 0; a < side.size(); ++a) {
            const ExchangeTemplate& kinds = side[a];
            if (byPlace && !ExchangeFit::isFor(places, a, place))
                continue;
            qsizetype n = 0;
            QString scratch;
            for (const ExchangeToken& k : kinds)
                n += typedValue(k.kind, record, mine, scratch).isEmpty() ? 0 : 1;
            if (n > held) {
                held = n;
                most = &kinds;
            }
        }
        if (most && most->size() <= static_cast<size_t>(kMaxTokens)) {
            for (size_t i = 0; i < most->size(); ++i) {
                const QStringView t = typedValue((*most)[i].kind, record, mine, out.typed[i]);
                if (!t.isEmpty())
                    tokens.push_back(t);
            }
        }
    }
    if (tokens.isEmpty() && mine && !sent_.isEmpty())
        CabrilloColumns::split(ascii(sent_, out.given, keep), tokens);
    if (tokens.isEmpty()) {
        problem = mine ? QStringLiteral("no sent exchange: give it with --sent (the Cabrillo "
                                        "Header window's Sent)")
                       : QStringLiteral("no received exchange (%1)").arg(kReceivedSettles);
        return false;
    }
    if (tokens.size() > kMaxTokens) {
        problem = QStringLiteral("the %1 exchange has more than %2 tokens")
                      .arg(mine ? u"sent" : u"received")
                      .arg(kMaxTokens);
        return false;
    }
    std::copy(tokens.begin(), tokens.end(), out.tokens.begin());
    // The columns of an alternative of that length, else a report's and text's.
    out.kinds.clear();
    for (const ExchangeTemplate& kinds : side) {
        if (kinds.size() == static_cast<size_t>(tokens.size())) {
            for (const ExchangeToken& k : kinds)
                out.kinds.push_back(k.kind);
            return true;
        }
    }
    for (qsizetype i = 0; i < tokens.size(); ++i)
        out.kinds.push_back(i == 0 && TokenKinds::hasShape(TokenKind::Report, tokens[i])
                                ? TokenKind::Report
                                : TokenKind::Text);
    return true;
}

QStringView CabrilloConversion::receivedString(Record record) {
    const QStringView srx = record[static_cast<size_t>(Field::SrxString)];
    if (!CabrilloColumns::trim(srx).isEmpty())
        return srx;
    for (const Field f : kLoggerReceivedFields)
        if (const QStringView v = record[static_cast<size_t>(f)];
            !CabrilloColumns::trim(v).isEmpty())
            return v;
    return srx;
}

QString CabrilloConversion::named() const {
    return named_;
}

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

namespace {

// The fields a sent exchange is made of.
constexpr Field kSentFields[] = {
    Field::StxString, Field::RstSent,         Field::Stx,      Field::MyCqZone, Field::MyItuZone,
    Field::MyState,   Field::MyArrlSect,      Field::MyName,   Field::TxPwr,    Field::MyGridsquare,
    Field::MyIota,    Field::StationCallsign, Field::Operator,
};

} // namespace

bool CabrilloConversion::SentExchange::madeOf(Record record) const noexcept {
    if (!kept)
        return false;
    qsizetype at = 0;
    for (size_t i = 0; i < std::size(kSentFields); ++i) {
        const QStringView v = record[static_cast<size_t>(kSentFields[i])];
        if (v.size() != lengths[i])
            return false;
        if (!text::sameUnits(reinterpret_cast<const char16_t*>(fields.constData()) + at, v.utf16(),
                             v.size()))
            return false;
        at += v.size();
    }
    return true;
}

void CabrilloConversion::SentExchange::keep(Record record) {
    static_assert(std::size(kSentFields) == std::tuple_size_v<decltype(lengths)>);
    fields.truncate(0);
    for (size_t i = 0; i < std::size(kSentFields); ++i) {
        const QStringView v = record[static_cast<size_t>(kSentFields[i])];
        lengths[i] = v.size();
        fields.append(v);
    }
    kept = true;
}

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
        mode = ascii(kept, mode_, Keep::ForThisRecord);
        if (!ContestTable::isModeCode(mode)) {
            // A code no list knows ("CW/Digital") is the log's to answer
            // for: written as logged, letter case and all; the check calls
            // it the error it is.
            if (AsciiTransliterator::isPrintableAscii(kept)) {
                mode = kept;
            } else {
                mode_ = transliterator_.toAscii(kept).trimmed();
                mode = mode_;
            }
            if (CabrilloColumns::holdsBlank(mode)) {
                problems.append(QStringLiteral("the mode '%1' holds a blank").arg(mode));
                return mode;
            }
            warnings_.append(
                QStringLiteral("mode '%1' is no Cabrillo mode (CW, PH, FM, RY or DG): written "
                               "as logged")
                    .arg(mode));
            return mode;
        }
    } else if (contest_.modes.size() == 1) {
        mode = contest_.modes.front();
    }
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
    if (!lastSentCall_.holds(sentCall)) {
        lastSentCall_.keep(sentCall);
        ascii(sentCall, sentCall_, Keep::ForLaterRecords);
        usedGivenCall_ = sentCall_.isEmpty();
        if (usedGivenCall_)
            sentCall_ = call_;
        sentPlace_ = contest_.sentPlaces.empty() ? QStringView() : contest_.placeOf(sentCall_);
    }
    if (sentCall_.isEmpty())
        problems.append(QStringLiteral("no STATION_CALLSIGN"));
    else if (CabrilloColumns::holdsBlank(sentCall_))
        problems.append(QStringLiteral("the sent call '%1' holds a blank").arg(sentCall_));
    receivedCall = ascii(value(Field::Call), receivedCall_, Keep::ForThisRecord);
    if (receivedCall.isEmpty())
        problems.append(QStringLiteral("no CALL"));
    else if (CabrilloColumns::holdsBlank(receivedCall))
        problems.append(QStringLiteral("the call '%1' holds a blank").arg(receivedCall));
}

void CabrilloConversion::takeSent(Record record, QStringList& problems) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    // A station mostly sends one of a few exchanges: the tokens of one of the
    // last two stand when the fields it came from are the same.
    const size_t other = 1 - lastSent_;
    if (sentExchanges_[lastSent_].madeOf(record)) {
        // As the last line's.
    } else if (sentExchanges_[other].madeOf(record)) {
        lastSent_ = other;
    } else {
        // The one used less recently makes way.
        SentExchange& made = sentExchanges_[other];
        made.kept = false;
        const QStringView sentCandidates[] = {value(Field::StxString), sent_};
        const std::span<const QStringView> sentFrom(sentCandidates, sent_.isEmpty() ? 1 : 2);
        made.warning.clear();
        bool fits =
            !contest_.outsideTable() && fill(contest_.sent, contest_.sentPlaces, sentPlace_, record,
                                             true, sentFrom, made.side, made.warning);
        if (!fits) {
            QString nothing;
            fits = asLogged(contest_.sent, contest_.sentPlaces, sentPlace_, record, true, made.side,
                            nothing);
            if (!fits)
                problems.append(nothing);
        }
        if (fits) {
            made.keep(record);
            lastSent_ = other;
        }
    }
    if (!sentExchanges_[lastSent_].warning.isEmpty())
        warnings_.append(sentExchanges_[lastSent_].warning);
}

void CabrilloConversion::takeReceived(Record record, QStringView receivedCall,
                                      QStringList& problems) {
    QString why;
    const QStringView receivedCandidates[] = {receivedString(record)};
    const QStringView receivedPlace =
        contest_.receivedPlaces.empty() ? QStringView() : contest_.placeOf(receivedCall);
    if (contest_.outsideTable() || !fill(contest_.received, contest_.receivedPlaces, receivedPlace,
                                         record, false, receivedCandidates, receivedSide_, why)) {
        if (!contest_.outsideTable())
            warnings_.append(why);
        if (!asLogged(contest_.received, contest_.receivedPlaces, receivedPlace, record, false,
                      receivedSide_, why))
            problems.append(why);
    }
    // Without a row the table cannot tell a short side; two sides of unequal
    // length mostly mean one lacks what the other station sent or received.
    if (contest_.outsideTable() && problems.isEmpty()) {
        const size_t sent = sentExchanges_[lastSent_].side.kinds.size();
        const size_t received = receivedSide_.kinds.size();
        if (sent != received)
            warnings_.append(QStringLiteral("the sent exchange has %1 token%2, the received %3: "
                                            "one side may lack part of the exchange (%4, or a "
                                            "row for %5 in CONTESTS.txt)")
                                 .arg(sent)
                                 .arg(sent == 1 ? QString() : QStringLiteral("s"))
                                 .arg(received)
                                 .arg(kReceivedSettles, contest_.names.front()));
    }
}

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
    const Side& sentSide = sentExchanges_[lastSent_].side;
    qso.sentKinds = sentSide.kinds;
    qso.sent = std::span<const QStringView>(sentSide.tokens).first(sentSide.kinds.size());
    qso.receivedCall = receivedCall;
    qso.receivedKinds = receivedSide_.kinds;
    qso.received =
        std::span<const QStringView>(receivedSide_.tokens).first(receivedSide_.kinds.size());
    const QStringView xQso = CabrilloColumns::trim(value(Field::XQso));
    qso.xQso = xQso.size() == 1 && (xQso.front() == u'Y' || xQso.front() == u'y');
    qso.transmitter = transmitter.size() == 1 && CabrilloColumns::isDigit(transmitter.front())
                          ? transmitter
                          : QStringView();
    // From the checked digits: yyyy-mm-dd and hhmm.
    const QStringView date = date_;
    when_ = timeKey(CabrilloColumns::digitsValue(date.first(4)),
                    CabrilloColumns::digitsValue(date.sliced(5, 2)),
                    CabrilloColumns::digitsValue(date.sliced(8, 2)),
                    CabrilloColumns::digitsValue(time.first(2)),
                    CabrilloColumns::digitsValue(time.sliced(2, 2)));
}

bool CabrilloConversion::prepare(Record record, qsizetype number, QString& problem) {
    const auto value = [record](Field f) { return record[static_cast<size_t>(f)]; };
    QStringList problems;
    QString why;
    warnings_.clear();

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

    if (!problems.isEmpty()) {
        problem = QStringLiteral("record %1 (%2): %3")
                      .arg(number)
                      .arg(CabrilloColumns::recordNamed(
                               receivedCall, CabrilloColumns::trim(value(Field::QsoDate)),
                               CabrilloColumns::trim(value(Field::TimeOn))),
                           problems.join(u"; "));
        return false;
    }
    if (!warnings_.isEmpty())
        named_ =
            CabrilloColumns::recordNamed(receivedCall, CabrilloColumns::trim(value(Field::QsoDate)),
                                         CabrilloColumns::trim(value(Field::TimeOn)));
    fillQso(record, frequency, mode, time, receivedCall);
    return true;
}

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
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const Line& a, const Line& b) { return a.when < b.when; });
    return result;
}

} // namespace ravenquay
