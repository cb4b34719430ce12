#include "CabrilloCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
        contests.read(lines({"CQ-WW-CW, CQWW : CQ-WW-CW : rst cqz : rst cqz : CW : 160m 80m 40m "
                             "20m 15m 10m : last full weekend of November, Sat 0000, 48h"}),
                      QStringLiteral("own.txt"));
        header.readFile(QStringLiteral(RAVENQUAY_HEADER_TABLE));
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

CheckReport check(const QStringList& log, QStringView contest = {}) {
    return CabrilloCheck(tables().contests, tables().header).check(lines(log), contest);
}

std::string listed(const CheckReport& report) {
    std::string all;
    for (const CheckFinding& f : report.findingsInLineOrder())
        all += std::to_string(f.line) + (f.error ? " error: " : " warning: ") +
               f.text.toStdString() + "\n";
    return all;
}

// CQ WW CW 2024 ran on the last full weekend of November, the 23rd and 24th.
const QStringList kClean = {
    "START-OF-LOG: 3.0",                                         // 1
    "CONTEST: CQ-WW-CW",                                         // 2
    "CALLSIGN: DL1ABC",                                          // 3
    "LOCATION: DX",                                              // 4
    "CATEGORY-OPERATOR: SINGLE-OP",                              // 5
    "CATEGORY-BAND: ALL",                                        // 6
    "CATEGORY-POWER: HIGH",                                      // 7
    "CATEGORY-MODE: CW",                                         // 8
    "CATEGORY-ASSISTED: NON-ASSISTED",                           // 9
    "CATEGORY-TRANSMITTER: ONE",                                 // 10
    "EMAIL: dl1abc@example.org",                                 // 11
    "CLAIMED-SCORE: 12",                                         // 12
    "X-LOGGER-NOTE: anything",                                   // 13
    "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 14 K1ABC 599 5",   // 14
    "QSO:  7012 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25", // 15
    "QSO: 21025 CW 2024-11-24 2359 DL1ABC 599 14 K1ABC 599 5",   // 16
    "END-OF-LOG:",                                               // 17
};

// The clean log with line `line` (from 1) replaced by text; an empty text
// removes the line, a line 0 puts text before the first.
QStringList edited(int line, const QString& text) {
    QStringList log = kClean;
    if (line == 0)
        log.prepend(text);
    else if (text.isEmpty())
        log.removeAt(line - 1);
    else
        log[line - 1] = text;
    return log;
}

} // namespace

TEST(CabrilloCheck, CleanLogHasNoFinding) {
    const CheckReport report = check(kClean);
    EXPECT_EQ(listed(report), "");
    EXPECT_EQ(report.qsos, 3);
    EXPECT_EQ(report.summaryLine(QStringLiteral("a.log")),
              QStringLiteral("a.log: 0 errors, 0 warnings, 3 QSOs"));
    EXPECT_TRUE(report.passed());
    EXPECT_EQ(report.verdict(), QStringLiteral("No errors, no warnings: 3 QSOs checked"));
    CheckReport scored = report;
    scored.score = 2649600;
    EXPECT_EQ(scored.verdict(),
              QStringLiteral("No errors, no warnings: 3 QSOs checked, claimed score 2649600"));
    EXPECT_FALSE(check(edited(4, QString())).passed());
}

// Each log has one fault; the check must find it alone, on its line.
TEST(CabrilloCheck, OneFaultOneFinding) {
    const struct {
        int line;
        const char* text;
        int findingLine;
        bool error;
        const char* finding;
    } cases[] = {
        // The header.
        {1, "", 1, true, "no START-OF-LOG line"},
        {0, "Exported by a logger", 1, false, "1 line before START-OF-LOG"},
        {3, "", 1, true, "no CALLSIGN"},
        {3, "CALLSIGN: 12345", 3, true, "CALLSIGN '12345' is no call sign"},
        {2, "", 1, true, "no CONTEST"},
        {7, "CATEGORY-POWER: MEDIUM", 7, true,
         "CATEGORY-POWER: 'MEDIUM' is not one of HIGH LOW QRP"},
        {6, "CATEGORY-BAND: 12M", 6, true, "CATEGORY-BAND: '12M' is not one of"},
        {5, "CATEGORY-OPERATOR: single-op", 0, false, nullptr},
        {5, "CATEGORY-STATION: CAMPING", 5, false, "CATEGORY-STATION: 'CAMPING' is not one of"},
        {12, "CLAIMED-SCORE: 1,234", 12, true, "CLAIMED-SCORE '1,234' is no whole number"},
        {12, "CLAIMED-SCORE:", 0, false, nullptr},
        {17, "", 16, true, "no END-OF-LOG line"},
        {4, "", 1, false, "no LOCATION: CQ-WW-CW wants"},
        {5, "CATEGORY-OPERATOR: MULTI-OP", 1, false, "MULTI-OP without OPERATORS"},
        {10, "CATEGORY-OVERLAY: CLASSIC", 0, false, nullptr},
        {13, "HQ-FREQ: 14025", 13, false, "HQ-FREQ is no Cabrillo 3.0 tag"},
        {2, "CONTEST: CQ-WW-XX", 1, false, "CONTEST 'CQ-WW-XX' is not in the contest table"},
        {2, "CONTEST: CQWW", 1, false,
         "CONTEST 'CQWW' is known as CQ-WW-CW: write CONTEST: CQ-WW-CW"},
        {2, "CONTEST: cq ww cw", 0, false, nullptr},
        {1, "START-OF-LOG: 2.0", 1, false, "START-OF-LOG: 2.0 is Cabrillo 2.0"},
        {5, "CATEGORY: SINGLE-OP-ASSISTED ALL LOW", 5, false,
         "write CATEGORY-OPERATOR: SINGLE-OP, CATEGORY-ASSISTED: ASSISTED, CATEGORY-BAND: ALL, "
         "CATEGORY-POWER: LOW instead"},
        {4, "ARRL-SECTION: DX", 4, false, "write LOCATION: DX instead"},
        {11, "", 1, false, "no EMAIL"},
        {13, "SOAPBOX: I was in the shack for the whole of the contest, and more of it next year.",
         13, false, "SOAPBOX line of 83 characters, longer than 75"},
        // The QSO lines.
        {14, "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 K1ABC 599 5", 14, true,
         "the sent exchange does not fit CQ-WW-CW"},
        {14, "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 XX K1ABC 599 5", 14, true,
         "the sent exchange does not fit CQ-WW-CW: 'XX' is no cqz"},
        {14, "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 14 599 5", 14, true, "no received call"},
        {15, "QSO: 7012 CW 2024-11-23 0100 DL1ABC 599 41 JA1ZLO 599 25", 15, true,
         "sent zone 41 is not 1-40"},
        {15, "QSO: 7012 SSB 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25", 15, true,
         "mode 'SSB' is no Cabrillo mode"},
        {15, "QSO: 7012 CW 2024-11-31 0100 DL1ABC 599 14 JA1ZLO 599 25", 15, true,
         "'2024-11-31' is no real date"},
        {15, "QSO: 7012 CW 2024-11-23 0160 DL1ABC 599 14 JA1ZLO 599 25", 15, true,
         "'0160' is no real time"},
        {15, "QSO: 7.012MHz CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25", 15, true,
         "frequency '7.012MHz' is neither kHz nor a band designator"},
        {16, "QSO: 21025 CW 2024-11-25 0000 DL1ABC 599 14 K1ABC 599 5", 16, false,
         "QSO at 2024-11-25 0000 outside the period of CQ-WW-CW (2024-11-23 0000 to 2024-11-24 "
         "2359 UTC)"},
        {15, "QSO: 7012 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 41", 15, false,
         "received zone 41 is not 1-40"},
        {15, "QSO: 7012 PH 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25", 15, false,
         "CQ-WW-CW is not held in mode PH"},
        {15, "QSO: 24900 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25", 15, false,
         "CQ-WW-CW is not held on 12m"},
        {15, "QSO: 7012 CW 2024-11-23 0000 DL1ABC 599 14 JA1ZLO 599 25", 15, false,
         "QSO at 2024-11-23 0000 after line 14's at 2024-11-23 0001"},
        {16, "QSO: 14025 CW 2024-11-24 2359 DL1ABC 599 14 K1ABC 599 5", 16, false,
         "duplicate of line 14 (K1ABC on 20m in CW)"},
        {15, "QSO: 7012 CW 2024-11-23 0100 DL2XYZ 599 14 JA1ZLO 599 25", 15, false,
         "sent call DL2XYZ is not CALLSIGN DL1ABC"},
        {15, "QSO: 7012 CW 2024-11-23 0100 DL1ABC 599 15 JA1ZLO 599 25", 15, false,
         "the sent zone changes from 14 (line 14) to 15"},
        {16, "QSO: 21025 CW 2024-11-24 2359 DL1ABC 599 14 K1ABC 599 4", 16, false,
         "K1ABC sent zone 4 here and 5 on line 14: likely busted"},
    };
    for (const auto& c : cases) {
        const CheckReport report = check(edited(c.line, QString::fromStdString(c.text)));
        const std::vector<CheckFinding> found = report.findings();
        const std::string context = std::string(c.text) + "\n" + listed(report);
        if (!c.finding) {
            EXPECT_TRUE(found.empty()) << context;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << context;
        EXPECT_EQ(found[0].line, c.findingLine) << context;
        EXPECT_EQ(found[0].error, c.error) << context;
        EXPECT_TRUE(found[0].text.contains(QString::fromUtf8(c.finding))) << context;
        EXPECT_EQ(report.errors() + report.warnings(), 1) << context;
    }
}

TEST(CabrilloCheck, WrongYearIsAnErrorAndEachQsoAWarning) {
    QStringList log = kClean;
    for (QString& line : log)
        line.replace(QStringLiteral("2024-11-2"), QStringLiteral("2023-11-2"));
    const CheckReport report = check(log);
    EXPECT_EQ(report.count(CheckRule::OutOfPeriod), 3) << listed(report);
    ASSERT_EQ(report.errors(), 1) << listed(report);
    EXPECT_EQ(report.warnings(), 3) << listed(report);
    EXPECT_EQ(report.findings().front().line, 14);
    EXPECT_TRUE(report.findings().front().text.startsWith(
        u"no QSO inside the period of CQ-WW-CW (in that year 2023-11-25 0000 to 2023-11-26 2359 "
        u"UTC)"))
        << listed(report);
}

// A log none of whose QSOs has a real date and time has an error on each QSO
// line and no minute to name the period by: nothing is said of the period.
TEST(CabrilloCheck, NoRealTimeSaysNothingOfThePeriod) {
    QStringList log = kClean;
    for (QString& line : log)
        line.replace(QStringLiteral("2024-11-2"), QStringLiteral("2024-11-3"));
    const CheckReport report = check(log);
    EXPECT_EQ(report.count(CheckRule::QsoDate), 3) << listed(report);
    EXPECT_EQ(report.count(CheckRule::NothingInPeriod), 0) << listed(report);
    for (const CheckFinding& f : report.findings())
        EXPECT_GE(f.line, 1) << listed(report);
    // The same for a QSO line without fields, against a contest given.
    const QStringList bare = {"START-OF-LOG:", "QSO:"};
    const CheckReport bareReport = check(bare, u"CQ-WW-CW");
    EXPECT_EQ(bareReport.count(CheckRule::NothingInPeriod), 0) << listed(bareReport);
    for (const CheckFinding& f : bareReport.findings())
        EXPECT_TRUE(f.line >= 1 && f.line <= bare.size()) << listed(bareReport);
}

// A contest named on the command line wins over the log's CONTEST line.
TEST(CabrilloCheck, ContestGivenWins) {
    const CheckReport report = check(kClean, u"CQ-WPX-CW");
    EXPECT_EQ(report.count(CheckRule::OutOfPeriod), 3) << listed(report);
    EXPECT_EQ(report.count(CheckRule::NothingInPeriod), 1) << listed(report);
    // The zones read as serials that do not increase.
    EXPECT_EQ(report.count(CheckRule::SerialNotIncreasing), 2) << listed(report);
}

// Header lines after the QSO lines count as well: a CONTEST there still says
// how the QSOs are checked, an EMAIL there is no missing EMAIL.
TEST(CabrilloCheck, HeaderLinesAfterTheQsoLinesCount) {
    QStringList log = kClean;
    log.move(1, 15); // CONTEST after the QSO lines
    log.move(9, 15); // and EMAIL
    log[13 - 1] = QStringLiteral("QSO:  7012 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 41");
    const CheckReport report = check(log);
    EXPECT_EQ(listed(report), "13 warning: received zone 41 is not 1-40: the robot scores the "
                              "QSO as busted\n");
}

// Serials, per transmitter and band for a multi-operator entry; a contest
// whose days are set each year is checked for its length alone.
TEST(CabrilloCheck, SerialsAndSpan) {
    const QStringList single = {
        "START-OF-LOG: 3.0",
        "CONTEST: STEW-PERRY",
        "CALLSIGN: K1ABC",
        "EMAIL: k1abc@example.org",
        "QSO: 1820 CW 2024-12-21 1500 K1ABC 599 FN42 W1AW 599 FN31",
        "QSO: 1820 CW 2024-12-22 1459 K1ABC 599 FN42 N1XX 599 FN32",
        "QSO: 1820 CW 2024-12-22 1500 K1ABC 599 FN42 N2XX 599 FN32",
        "END-OF-LOG:",
    };
    const CheckReport span = check(single);
    ASSERT_EQ(span.warnings(), 1) << listed(span);
    EXPECT_EQ(span.findings()[0].line, 7);
    EXPECT_EQ(span.findings()[0].text,
              QStringLiteral("QSO at 2024-12-22 1500, 24 h after the first (line 5): STEW-PERRY "
                             "lasts 24 h"));

    const QStringList multi = {
        "START-OF-LOG: 3.0",
        "CONTEST: CQ-WPX-CW",
        "CALLSIGN: K1ABC",
        "LOCATION: CT",
        "EMAIL: k1abc@example.org",
        "CATEGORY-OPERATOR: MULTI-OP",
        "CATEGORY-TRANSMITTER: TWO",
        "OPERATORS: K1ABC N1XX",
        "QSO: 14025 CW 2024-05-25 0000 K1ABC 599 1 DL1AA 599 7 0",
        "QSO:  7025 CW 2024-05-25 0001 K1ABC 599 1 DL1AB 599 8 1",
        "QSO: 14025 CW 2024-05-25 0002 K1ABC 599 2 DL1AC 599 9 0",
        "QSO: 14025 CW 2024-05-25 0003 K1ABC 599 2 DL1AD 599 9 0",
        "END-OF-LOG:",
    };
    const CheckReport serials = check(multi);
    ASSERT_EQ(serials.warnings(), 1) << listed(serials);
    EXPECT_EQ(serials.findings()[0].line, 12);
    EXPECT_EQ(serials.findings()[0].text,
              QStringLiteral("sent serial 2 does not increase on line 11's 2"));
}

// A station logged again with two of the values it keeps changed: a finding
// for each, in the order of the line; a third QSO repeats the first's values
// and band (a duplicate, nothing busted).
TEST(CabrilloCheck, TwoExchangesOnOneLineComeInItsOrder) {
    const QStringList log = {
        "START-OF-LOG: 3.0",
        "CONTEST: ARRL-SS-CW",
        "CALLSIGN: K1ABC",
        "LOCATION: CT",
        "EMAIL: k1abc@example.org",
        "QSO: 14025 CW 2024-11-02 2101 K1ABC 1 A 72 CT W9XYZ 3 B 66 IL",
        "QSO:  7025 CW 2024-11-02 2102 K1ABC 2 A 72 CT W9XYZ 9 Q 66 WI",
        "QSO: 14025 CW 2024-11-02 2103 K1ABC 3 A 72 CT W9XYZ 12 B 66 IL",
        "END-OF-LOG:",
    };
    const CheckReport report = check(log);
    EXPECT_EQ(listed(report),
              "7 warning: W9XYZ sent precedence Q here and B on line 6: likely busted\n"
              "7 warning: W9XYZ sent section WI here and IL on line 6: likely busted\n"
              "8 warning: duplicate of line 6 (W9XYZ on 20m in CW): keep it, the sponsor scores "
              "it\n");
}

TEST(CheckReport, FindingsOfOneKindOnManyLinesAreSummedUp) {
    CheckReport report;
    for (qint64 line = 10; line < 20; ++line)
        report.add(CheckRule::Duplicate, line, QStringLiteral("dupe %1").arg(line));
    report.add(CheckRule::NoEndOfLog, 30, QStringLiteral("cut short"));
    const std::vector<CheckFinding> found = report.findings();
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].text, QStringLiteral("cut short")); // errors first
    EXPECT_EQ(found[3].text, QStringLiteral("dupe 12"));
    EXPECT_EQ(found[4].line, 13);
    EXPECT_EQ(found[4].text, QStringLiteral("7 more: duplicates (lines 13, 14, 15, 16, 17 ...)"));
    EXPECT_EQ(report.warnings(), 10);
    EXPECT_EQ(report.errors(), 1);
}

// A report of a log's second half appended to its first half's tells what
// one report of the whole log tells, however the findings fall.
TEST(CheckReport, AppendedHalvesGiveTheWholeReport) {
    const struct {
        CheckRule rule;
        qint64 firstHalf;
        qint64 secondHalf;
    } cases[] = {
        {CheckRule::Duplicate, 0, 12}, {CheckRule::OutOfOrder, 1, 1},
        {CheckRule::QsoDate, 2, 9},    {CheckRule::ReceivedValue, 3, 0},
        {CheckRule::SentCall, 7, 4},   {CheckRule::QsoShape, 20, 20},
    };
    CheckReport whole;
    CheckReport first;
    CheckReport second;
    for (const auto& c : cases) {
        for (qint64 i = 0; i < c.firstHalf + c.secondHalf; ++i) {
            const qint64 line = 10 + i * 3 + static_cast<qint64>(c.rule);
            const QString text = QStringLiteral("finding %1").arg(line);
            whole.add(c.rule, line, text);
            (i < c.firstHalf ? first : second).add(c.rule, line, text);
        }
    }
    first.qsos = 5;
    second.qsos = 7;
    whole.qsos = 12;
    first.append(second);
    EXPECT_EQ(listed(first), listed(whole));
    EXPECT_EQ(first.errors(), whole.errors());
    EXPECT_EQ(first.warnings(), whole.warnings());
    EXPECT_EQ(first.qsos, 12);
}

// A log big enough to be checked in blocks on every core gives the findings
// a small log gives, at the same lines: each line's own, those across lines
// and across blocks, and a header line after the QSO lines.
TEST(CabrilloCheck, BigLogInBlocksFindsWhatItHolds) {
    constexpr int kQsos = 120000; // about 8 MB
    QByteArray log = "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nCALLSIGN: DL1ABC\nLOCATION: DX\n"
                     "EMAIL: dl1abc@example.org\n";
    const int header = 5;
    for (int i = 0; i < kQsos; ++i) {
        // A station of its own per QSO, but every 10000th works the first
        // station again (a duplicate) with another zone (two exchanges).
        const bool again = i > 0 && i % 10000 == 0;
        const QByteArray call = "K" + QByteArray::number(again ? 0 : i) + "A";
        const QByteArray zone = again ? "6" : "5";
        // Every 25000th has a zone that is none; one goes back in time.
        const QByteArray received = i % 25000 == 7 ? "41" : zone;
        const int minute = i == 70001 ? 0 : 60 + i / 100;
        log += QStringLiteral("QSO: 14025 CW 2024-11-%1 %2 DL1ABC 599 14 %3 599 %4\n")
                   .arg(23 + minute / 1440)
                   .arg(minute % 1440 / 60 * 100 + minute % 60, 4, 10, QChar(u'0'))
                   .arg(QString::fromLatin1(call), QString::fromLatin1(received))
                   .toLatin1();
    }
    log += "SOAPBOX: late but fine\nEND-OF-LOG:\n";
    ASSERT_GT(log.size(), qsizetype{4} << 20);

    const CheckReport report =
        CabrilloCheck(tables().contests, tables().header).check(QByteArrayView(log));
    EXPECT_EQ(report.qsos, kQsos);
    EXPECT_EQ(report.errors(), 0) << listed(report);
    EXPECT_EQ(report.count(CheckRule::Duplicate), kQsos / 10000 - 1);
    EXPECT_EQ(report.count(CheckRule::TwoExchanges), kQsos / 10000 - 1);
    EXPECT_EQ(report.count(CheckRule::ReceivedValue), kQsos / 25000 + 1);
    EXPECT_EQ(report.count(CheckRule::OutOfOrder), 1);
    EXPECT_EQ(report.warnings(), 2 * (kQsos / 10000 - 1) + kQsos / 25000 + 1 + 1) << listed(report);
    const std::string found = listed(report);
    EXPECT_NE(found.find(std::to_string(header + 20001) +
                         " warning: duplicate of line 6 (K0A on 20m in CW)"),
              std::string::npos)
        << found;
    EXPECT_NE(found.find(std::to_string(header + 50008) + " warning: received zone 41 is not 1-40"),
              std::string::npos)
        << found;
    EXPECT_NE(found.find(std::to_string(header + 70002) +
                         " warning: QSO at 2024-11-23 0000 after line " +
                         std::to_string(header + 70001)),
              std::string::npos)
        << found;
}
