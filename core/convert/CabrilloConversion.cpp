#include "CabrilloConversion.h"

#include "AdifBands.h"
#include "QsoLineWriter.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace ravenquay {

namespace {

constexpr qint64 kThirtyMegahertz = 300000; // in units of 100 Hz

QStringList tokensOf(QStringView text) {
    return text.toString().simplified().split(u' ', Qt::SkipEmptyParts);
}

bool allDigits(QStringView s) {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// yyyymmdd of a real day as yyyy-mm-dd; empty otherwise.
QString cabrilloDate(QStringView adif) {
    if (adif.size() != 8 || !allDigits(adif))
        return {};
    const QDate d(adif.first(4).toInt(), adif.sliced(4, 2).toInt(), adif.sliced(6, 2).toInt());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// hhmm or hhmmss of a real time of day as hhmm; empty otherwise.
QString cabrilloTime(QStringView adif) {
    if ((adif.size() != 4 && adif.size() != 6) || !allDigits(adif) || adif.first(2).toInt() > 23 ||
        adif.sliced(2, 2).toInt() > 59)
        return {};
    return adif.first(4).toString();
}

QStringView sentCallOf(const AdifRecord& record) {
    const QStringView station = record.value(u"STATION_CALLSIGN").trimmed();
    return station.isEmpty() ? record.value(u"OPERATOR").trimmed() : station;
}

} // namespace

CabrilloConversion::CabrilloConversion(const Contest& contest, QString sent, QString call)
    : contest_(contest), sent_(tokensOf(sent)), call_(std::move(call)) {}

QStringView CabrilloConversion::modeCode(QStringView adifMode) {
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

QString CabrilloConversion::frequencyColumn(QStringView freq, QStringView band) {
    bool ok = false;
    const double mhz = freq.trimmed().toDouble(&ok);
    band = band.trimmed();
    if (ok && std::isfinite(mhz) && mhz > 0 && mhz < 1e7) {
        if (mhz * 10 < kThirtyMegahertz / 1000)
            return QString::number(std::llround(mhz * 1000));
        const QStringView held = AdifBands::bandAt(std::llround(mhz * 10000));
        return AdifBands::designatorOf(held.isEmpty() ? band : held).toString();
    }
    const qint64 edge = AdifBands::lowerEdge(band);
    if (edge < 0)
        return {};
    if (edge >= kThirtyMegahertz)
        return AdifBands::designatorOf(band).toString();
    return edge % 10 == 0 ? QString::number(edge / 10)
                          : QStringLiteral("%1.%2").arg(edge / 10).arg(edge % 10);
}

QString CabrilloConversion::ascii(QStringView value) {
    const QString plain = AsciiTransliterator::isPrintableAscii(value)
                              ? value.toString()
                              : transliterator_.toAscii(value);
    return plain.trimmed().toUpper();
}

// The value of a template token from the record's typed fields; empty when it
// has none. The sent side has no field for precedence, check, class, DOK or age.
QString CabrilloConversion::typedValue(TokenKind kind, const AdifRecord& record, bool mine) {
    const auto field = [&record](QStringView name) { return record.value(name).trimmed(); };
    switch (kind) {
    case TokenKind::Report:
        return field(mine ? u"RST_SENT" : u"RST_RCVD").toString();
    case TokenKind::Serial:
        return field(mine ? u"STX" : u"SRX").toString();
    case TokenKind::CqZone:
        return field(mine ? u"MY_CQ_ZONE" : u"CQZ").toString();
    case TokenKind::ItuZone:
        return field(mine ? u"MY_ITU_ZONE" : u"ITUZ").toString();
    case TokenKind::State:
    case TokenKind::District:
        return ascii(field(mine ? u"MY_STATE" : u"STATE"));
    case TokenKind::Section:
        return ascii(field(mine ? u"MY_ARRL_SECT" : u"ARRL_SECT"));
    case TokenKind::Name: {
        // A logbook keeps the whole name; the exchange is one word of it.
        const QStringList words = tokensOf(ascii(field(mine ? u"MY_NAME" : u"NAME")));
        return words.isEmpty() ? QString() : words.front();
    }
    case TokenKind::Power:
        return field(mine ? u"TX_PWR" : u"RX_PWR").toString();
    case TokenKind::Locator:
        // Contests exchange the four-character square.
        return ascii(field(mine ? u"MY_GRIDSQUARE" : u"GRIDSQUARE")
                         .first(std::min<qsizetype>(
                             4, field(mine ? u"MY_GRIDSQUARE" : u"GRIDSQUARE").size())));
    case TokenKind::Iota:
        return ascii(field(mine ? u"MY_IOTA" : u"IOTA"));
    case TokenKind::Precedence:
        return mine ? QString() : ascii(field(u"PRECEDENCE"));
    case TokenKind::Check:
        return mine ? QString() : field(u"CHECK").toString();
    case TokenKind::Class:
        return mine ? QString() : ascii(field(u"CLASS"));
    case TokenKind::Dok:
        return mine ? QString() : ascii(field(u"DARC_DOK"));
    case TokenKind::Age:
        return mine ? QString() : field(u"AGE").toString();
    case TokenKind::Text:
        return {};
    }
    return {};
}

bool CabrilloConversion::fill(const std::vector<ExchangeTemplate>& side, const AdifRecord& record,
                              bool mine, const QStringList& candidates, Side& out,
                              QString& problem) {
    const auto take = [&out](const ExchangeTemplate& kinds, QStringList tokens) {
        out.tokens = std::move(tokens);
        out.kinds.clear();
        for (const ExchangeToken& k : kinds)
            out.kinds.push_back(k.kind);
        return true;
    };
    QString firstProblem;
    for (const QString& candidate : candidates) {
        const QStringList given = tokensOf(candidate);
        std::vector<QStringView> views(given.begin(), given.end());
        if (!given.isEmpty()) {
            const ContestTable::Fit whole = ContestTable::fit(side, views);
            if (whole.alternative >= 0)
                return take(side[static_cast<size_t>(whole.alternative)], given);
            if (firstProblem.isEmpty())
                firstProblem = whole.problem;
        }
        // The typed fields, the given tokens filling what they leave open.
        for (const ExchangeTemplate& kinds : side) {
            QStringList tokens;
            qsizetype next = 0;
            bool fits = true;
            for (size_t i = 0; i < kinds.size() && fits; ++i) {
                QString t = typedValue(kinds[i].kind, record, mine);
                if (t.isEmpty() && next < given.size())
                    t = given.at(next++);
                fits = !t.isEmpty() && ContestTable::fits(kinds[i], t);
                if (!fits && firstProblem.isEmpty()) {
                    const QStringView kind = TokenKinds::name(kinds[i].kind);
                    firstProblem = t.isEmpty() ? QStringLiteral("no %1").arg(kind)
                                               : QStringLiteral("'%1' is no %2").arg(t, kind);
                }
                tokens.append(t);
            }
            if (fits)
                return take(kinds, tokens);
        }
    }
    problem = QStringLiteral("the %1 exchange does not fit %2: %3")
                  .arg(mine ? u"sent" : u"received", contest_.names.front(), firstProblem);
    return false;
}

bool CabrilloConversion::convert(const AdifRecord& record, QString& line, QString& problem) {
    QStringList problems;
    const QString frequency = frequencyColumn(record.value(u"FREQ"), record.value(u"BAND"));
    if (frequency.isEmpty())
        problems.append(QStringLiteral("no frequency or band a Cabrillo log can write"));
    const QStringView mode = record.value(u"MODE").trimmed();
    if (mode.isEmpty())
        problems.append(QStringLiteral("no MODE"));
    const QString date = cabrilloDate(record.value(u"QSO_DATE").trimmed());
    if (date.isEmpty())
        problems.append(QStringLiteral("no real QSO_DATE"));
    const QString time = cabrilloTime(record.value(u"TIME_ON").trimmed());
    if (time.isEmpty())
        problems.append(QStringLiteral("no real TIME_ON"));
    QString sentCall = ascii(sentCallOf(record));
    if (sentCall.isEmpty())
        sentCall = call_;
    if (sentCall.isEmpty())
        problems.append(QStringLiteral("no STATION_CALLSIGN"));
    const QString receivedCall = ascii(record.value(u"CALL"));
    if (receivedCall.isEmpty())
        problems.append(QStringLiteral("no CALL"));

    Side sent;
    Side received;
    QString why;
    QStringList sentCandidates{record.value(u"STX_STRING").toString()};
    if (!sent_.isEmpty())
        sentCandidates.append(sent_.join(u' '));
    if (!fill(contest_.sent, record, true, sentCandidates, sent, why))
        problems.append(why);
    if (!fill(contest_.received, record, false, {record.value(u"SRX_STRING").toString()}, received,
              why))
        problems.append(why);

    if (!problems.isEmpty()) {
        problem = QStringLiteral("record %1 (%2 %3 %4): %5")
                      .arg(record.number())
                      .arg(receivedCall.isEmpty() ? QStringLiteral("?") : receivedCall,
                           record.value(u"QSO_DATE").toString(),
                           record.value(u"TIME_ON").toString(), problems.join(u"; "));
        return false;
    }
    for (QString& t : sent.tokens)
        t = ascii(t);
    for (QString& t : received.tokens)
        t = ascii(t);
    CabrilloQso qso;
    qso.frequency = frequency;
    qso.mode = modeCode(mode);
    qso.date = date;
    qso.time = time;
    qso.sentCall = sentCall;
    qso.sent = sent.tokens;
    qso.sentKinds = sent.kinds;
    qso.receivedCall = receivedCall;
    qso.received = received.tokens;
    qso.receivedKinds = received.kinds;
    line.clear();
    QsoLineWriter::append(qso, line);
    when_ = date + u' ' + time;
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
        if (convert(record, line, problem))
            result.lines.push_back({line, when_, record.number()});
        else
            result.problems.push_back({record.number(), problem});
    }
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const Line& a, const Line& b) { return a.when < b.when; });
    return result;
}

} // namespace ravenquay
