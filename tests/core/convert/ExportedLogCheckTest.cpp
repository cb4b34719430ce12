/*
 * Takes each contest of the table through a full circle: one ADIF record is made to suit the
 * contest, CabrilloExport turns it into a log, and CabrilloCheck must find nothing to say about
 * that log. Band, mode, time and exchange come from the contest's own row, so a new row is tested
 * without a new case as long as the samples and lists here cover its values. Exporter and checker
 * share one set of tables, loaded once.
 */
#include "CabrilloCheck.h"
#include "CabrilloExport.h"
#include "ContestPeriod.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravenquay;
using testsupport::lines;

namespace {

// The shipped tables, with one more name for CQ-WW-CW so that a log can use a
// name the table knows under another.
struct Tables {
    ContestTable contests;
    HeaderValues header;
    Tables() {
        contests.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        // Has to follow the shipped file, because a later row takes its names from earlier ones.
        // Both CQ-WW-CW and CQWW then lead to this row, so it carries its own modes, bands and
        // period.
        contests.read(lines({"CQ-WW-CW, CQWW : CQ-WW-CW : rst cqz : rst cqz : CW : 160m 80m 40m "
                             "20m 15m 10m : last full weekend of November, Sat 0000, 48h"}),
                      QStringLiteral("own.txt"));
        header.readFile(QStringLiteral(RAVENQUAY_HEADER_TABLE));
    }
};
const Tables& tables() {
    // Built on first use and kept until the program ends, so the files are read once and
    // references to its contests stay valid throughout.
    static const Tables t;
    return t;
}

CheckReport check(const QStringList& log, QStringView contest = {}) {
    return CabrilloCheck(tables().contests, tables().header).check(lines(log), contest);
}

// One line per finding, such as "5 error: ...", and an empty string for none. Comparing that with
// "" makes a failing test print the findings themselves.
std::string listed(const CheckReport& report) {
    std::string all;
    for (const CheckFinding& f : report.findingsInLineOrder())
        all += std::to_string(f.line) + (f.error ? " error: " : " warning: ") +
               f.text.toStdString() + "\n";
    return all;
}

// A value of each token kind that every contest of the table takes.
QString sampleOf(TokenKind kind, const QString& mode) {
    switch (kind) {
    case TokenKind::Report:
        // The mode is the Cabrillo code. CW, RY and DG get a three-digit report, others such as PH
        // and FM two digits.
        return mode == u"CW" || mode == u"RY" || mode == u"DG" ? QStringLiteral("599")
                                                               : QStringLiteral("59");
    case TokenKind::Serial:
        return QStringLiteral("1");
    case TokenKind::CqZone:
        return QStringLiteral("14");
    case TokenKind::ItuZone:
        return QStringLiteral("28");
    case TokenKind::State:
    case TokenKind::Section:
        // CT is both a state and a section, so one value serves the two kinds.
        return QStringLiteral("CT");
    case TokenKind::Precedence:
        return QStringLiteral("A");
    case TokenKind::Check:
        return QStringLiteral("72");
    case TokenKind::Class:
        return QStringLiteral("2A");
    case TokenKind::Name:
        return QStringLiteral("JOE");
    case TokenKind::Power:
        return QStringLiteral("100");
    case TokenKind::Locator:
        return QStringLiteral("FN31");
    case TokenKind::Iota:
        return QStringLiteral("EU-005");
    case TokenKind::Dok:
        return QStringLiteral("A01");
    case TokenKind::Age:
        return QStringLiteral("45");
    default:
        // Also catches a kind added later; if ABC does not suit it, it needs a case of its own.
        return QStringLiteral("ABC");
    }
}

// The first alternative of side without a district (whose values depend on
// the entity), as text.
QString exchangeOf(const std::vector<ExchangeTemplate>& side, const QString& mode) {
    for (const ExchangeTemplate& exchange : side) {
        // One district token rules out the whole alternative, and the search goes on with the
        // next.
        if (std::any_of(exchange.begin(), exchange.end(),
                        [](const ExchangeToken& t) { return t.kind == TokenKind::District; }))
            continue;
        QStringList tokens;
        for (const ExchangeToken& t : exchange)
            tokens.append(sampleOf(t.kind, mode));
        // For rst cqz in CW this gives "599 14".
        return tokens.join(u' ');
    }
    // Reached when the side has no alternative free of districts; the caller asserts that the text
    // is not empty.
    return {};
}

QString adifField(const char* name, const QString& value) {
    // CALL with W1AW becomes <CALL:4>W1AW. The length counts UTF-16 units, which equals the byte
    // count after toUtf8() only for ASCII values. The value goes in last, so a percent sign in it
    // is not taken for a place marker.
    return QStringLiteral("<%1:%2>%3").arg(QLatin1StringView(name)).arg(value.size()).arg(value);
}

} // namespace

// What the Cabrillo direction writes for a record of each table contest, with
// the header lines a log should have, checks with no finding at all.
TEST(CabrilloCheck, CabrilloDirectionWritesCleanLogsOfEveryContest) {
    // A frequency in MHz for each band. A band that is not listed leaves freq empty and stops the
    // test at the assertion below, so a new band in the table needs a pair here.
    const std::pair<const char*, const char*> frequencies[] = {
        {"160m", "1.830"},    {"80m", "3.550"},    {"40m", "7.030"},     {"20m", "14.030"},
        {"15m", "21.030"},    {"10m", "28.030"},   {"6m", "50.100"},     {"2m", "144.100"},
        {"1.25m", "222.100"}, {"70cm", "432.100"}, {"3cm", "10368.100"},
    };
    // From the Cabrillo mode code to the ADIF mode that the record carries.
    const std::pair<const char*, const char*> adifModes[] = {
        {"CW", "CW"}, {"PH", "SSB"}, {"RY", "RTTY"}, {"DG", "FT8"}, {"FM", "FM"}};
    int checked = 0;
    for (const Contest* contest : tables().contests.contests()) {
        const std::string name = contest->names.front().toStdString();
        // A row that names no modes or bands is tried with CW on 20m; otherwise the first of each
        // list is used.
        const QString mode =
            contest->modes.isEmpty() ? QStringLiteral("CW") : contest->modes.front();
        const QString band =
            contest->bands.isEmpty() ? QStringLiteral("20m") : contest->bands.front();
        QString freq;
        for (const auto& [b, f] : frequencies)
            if (band == QLatin1StringView(b))
                freq = QString::fromLatin1(f);
        QString adifMode;
        for (const auto& [code, m] : adifModes)
            if (mode == QLatin1StringView(code))
                adifMode = QString::fromLatin1(m);
        ASSERT_FALSE(freq.isEmpty()) << name << " " << band.toStdString();
        // A minute inside the period of 2024, or any for a length alone.
        const ContestPeriod::Window w =
            contest->period.nearest(ContestPeriod::minuteOf(2024, 6, 1, 0, 0));
        // A window whose end is not after its start gives no date to aim for, so noon on 1 June
        // 2024 stands in. Otherwise the first minute of the period is taken.
        const qint64 minute =
            w.end > w.start ? w.start : ContestPeriod::minuteOf(2024, 6, 1, 12, 0);
        // The date is cut from the first ten characters and the time from the four after the
        // separator: a start on 23 November 2024 at 0000 gives 20241123 and 0000.
        const QString when = ContestPeriod::describe({minute, minute + 1});
        const QString date = when.left(10).remove(u'-');
        const QString time = when.mid(11, 4);

        const QString sent = exchangeOf(contest->sent, mode);
        const QString received = exchangeOf(contest->received, mode);
        ASSERT_FALSE(sent.isEmpty() || received.isEmpty()) << name;
        const QString record = adifField("CALL", QStringLiteral("W1AW")) +
                               adifField("QSO_DATE", date) + adifField("TIME_ON", time) +
                               adifField("FREQ", freq) + adifField("MODE", adifMode) +
                               adifField("STATION_CALLSIGN", QStringLiteral("DL1ABC")) +
                               adifField("STX_STRING", sent) + adifField("SRX_STRING", received) +
                               QStringLiteral("<EOR>\n");
        CabrilloExport::Settings settings;
        settings.contest = contest->names.front();
        settings.headerLines = {QStringLiteral("LOCATION: DX"),
                                QStringLiteral("EMAIL: dl1abc@example.org"),
                                QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP")};
        const CabrilloExport::Result result =
            CabrilloExport(tables().contests, settings).fromBytes(record.toUtf8());
        // Checked before the log is, so that a record the exporter objected to is reported as
        // such. The message is streamed only on failure, when front() has an element to return.
        ASSERT_TRUE(result.problems.empty())
            << name << ": " << result.problems.front().message.toStdString();
        const CheckReport report = check(TextFileReader::decodeLines(result.text()).toStringList());
        EXPECT_EQ(listed(report), "") << name << "\n" << result.text().toStdString();
        // Without this, a log whose QSO line was dropped or not recognised could pass for having
        // no findings.
        EXPECT_EQ(report.qsos, 1) << name;
        ++checked;
    }
    // Keeps the test from passing on a table that is empty or mostly unread.
    EXPECT_GE(checked, 60);
}
