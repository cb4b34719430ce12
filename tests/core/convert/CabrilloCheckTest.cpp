/*
 * Runs whole Cabrillo logs through CabrilloCheck and compares the CheckReport that comes back, as
 * text, as counts per rule or by line number. Most logs are variants of one clean log, so an
 * expected line number refers to the log after the change. The contest and header tables are read
 * once and then shared, read-only, by the tests that need them. Other tests drive CheckReport,
 * ContestPeriod and HeaderValues directly, without a log. The last test closes the loop: it has
 * CabrilloExport write a log for each contest of the table and expects the checker to find nothing
 * in it.
 */
#include "CabrilloCheck.h"
#include "CabrilloExport.h"
#include "ContestPeriod.h"
#include "Failure.h"
#include "TestSupport.h"
#include "TextFileReader.h"

#include <QDate>
#include <QDir>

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
        // The macro must expand to a string literal, since QStringLiteral takes nothing else. The
        // shipped table is read first and the extra row second; the case of OneFaultOneFinding
        // that writes CONTEST: CQWW needs the alias this row brings.
        contests.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        contests.read(lines({"CQ-WW-CW, CQWW : CQ-WW-CW : rst cqz : rst cqz : CW : 160m 80m 40m "
                             "20m 15m 10m : last full weekend of November, Sat 0000, 48h"}),
                      QStringLiteral("own.txt"));
        header.readFile(QStringLiteral(RAVENQUAY_HEADER_TABLE));
    }
};
const Tables& tables() {
    // Built on the first call and kept until the program ends, so the files are read once however
    // many tests ask. If the constructor throws, the object counts as not built and the next call
    // tries again.
    static const Tables t;
    return t;
}

// With no contest given, the log's own CONTEST line decides which rules apply; a name given here
// overrides it, as ContestGivenWins expects.
CheckReport check(const QStringList& log, QStringView contest = {}) {
    return CabrilloCheck(tables().contests, tables().header).check(lines(log), contest);
}

// One text line per finding, such as "7 warning: ...", in the order of the log's lines. A clean
// report gives an empty string, so comparing with "" both tests for no findings and prints them
// all when there are some.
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
    // A copy, so the shared clean log stays as it is for the next case.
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
    // Without LOCATION the log has one warning and no error, and that is already enough for
    // passed() to be false.
    EXPECT_FALSE(check(edited(4, QString())).passed());
}

// Each log has one fault; the check must find it alone, on its line.
TEST(CabrilloCheck, OneFaultOneFinding) {
    const struct {
        // Used as edited() takes it: a line of the clean log from 1, or 0 to put the text in
        // front.
        int line;
        const char* text;
        int findingLine;
        bool error;
        // A part of the expected text, enough to tell the finding from others. A null pointer
        // means that the change must leave the log without findings, as for a lower-case value or
        // an empty CLAIMED-SCORE.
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
        // An empty text in the row turns into an empty QString, which makes edited() remove the
        // line.
        const CheckReport report = check(edited(c.line, QString::fromStdString(c.text)));
        const std::vector<CheckFinding> found = report.findings();
        const std::string context = std::string(c.text) + "\n" + listed(report);
        // These rows have to leave the loop here: there is no first finding to look at, and no
        // text to search for.
        if (!c.finding) {
            EXPECT_TRUE(found.empty()) << context;
            continue;
        }
        // An ASSERT, since the lines below index found[0]. It also ends the test at the first row
        // with another number of findings, and the context shows which row that was.
        ASSERT_EQ(found.size(), 1u) << context;
        EXPECT_EQ(found[0].line, c.findingLine) << context;
        EXPECT_EQ(found[0].error, c.error) << context;
        EXPECT_TRUE(found[0].text.contains(QString::fromUtf8(c.finding))) << context;
        // The counters are kept to the same answer as the list, which can sum up several findings
        // in one entry.
        EXPECT_EQ(report.errors() + report.warnings(), 1) << context;
    }
}

// The QSO lines move to 23 and 24 November 2023, but the contest was held on the 25th and 26th
// that year. So each of the three QSOs is outside the period, and because none is inside, the log
// as a whole gets one error on top.
TEST(CabrilloCheck, WrongYearIsAnErrorAndEachQsoAWarning) {
    QStringList log = kClean;
    for (QString& line : log)
        line.replace(QStringLiteral("2024-11-2"), QStringLiteral("2023-11-2"));
    const CheckReport report = check(log);
    EXPECT_EQ(report.count(CheckRule::OutOfPeriod), 3) << listed(report);
    ASSERT_EQ(report.errors(), 1) << listed(report);
    EXPECT_EQ(report.warnings(), 3) << listed(report);
    // findings() puts errors before warnings, so the front entry is the single error. It sits on
    // the first QSO line, 14.
    EXPECT_EQ(report.findings().front().line, 14);
    EXPECT_TRUE(report.findings().front().text.startsWith(
        u"no QSO inside the period of CQ-WW-CW (in that year 2023-11-25 0000 to 2023-11-26 2359 "
        u"UTC)"))
        << listed(report);
}

// A contest named on the command line wins over the log's CONTEST line.
TEST(CabrilloCheck, ContestGivenWins) {
    // The log still says CQ-WW-CW, but it is now held against the period and the exchange of
    // CQ-WPX-CW, a contest of late May. All three November QSOs fall outside.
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
    // From index 1 to index 15, which puts CONTEST behind the last QSO and moves the lines between
    // up by one.
    log.move(1, 15); // CONTEST after the QSO lines
    log.move(9, 15); // and EMAIL
    log[13 - 1] = QStringLiteral("QSO:  7012 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 41");
    const CheckReport report = check(log);
    // The whole list is compared, so a finding about a missing CONTEST or EMAIL would fail the
    // test too.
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
    // One error, the first three duplicates one by one, and one entry for the other seven.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].text, QStringLiteral("cut short")); // errors first
    EXPECT_EQ(found[3].text, QStringLiteral("dupe 12"));
    // The summing entry stands on the first line it covers. Its text names five of the seven lines
    // and ends in dots for the rest.
    EXPECT_EQ(found[4].line, 13);
    EXPECT_EQ(found[4].text, QStringLiteral("7 more: duplicates (lines 13, 14, 15, 16, 17 ...)"));
    // The counter gives the ten duplicates added, not the four entries that stand for them in the
    // list.
    EXPECT_EQ(report.warnings(), 10);
    EXPECT_EQ(report.errors(), 1);
}

// A report of a log's second half appended to its first half's tells what
// one report of the whole log tells, however the findings fall.
TEST(CheckReport, AppendedHalvesGiveTheWholeReport) {
    // The counts lie on both sides of the limits the test above shows, three findings listed
    // singly and five more lines named in the sum. With 2 and 9 the third single entry comes from
    // the second half; with 7 and 4 the second half supplies the last line named; with 20 and 20
    // both halves are summed up already before they are joined.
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
            // The line grows with i, so the second half's lines all come after those of the first,
            // as in a log cut in two. Adding the rule's number shifts the rules against each
            // other, so their findings interleave and the order by line is tested as well.
            const qint64 line = 10 + i * 3 + static_cast<qint64>(c.rule);
            const QString text = QStringLiteral("finding %1").arg(line);
            whole.add(c.rule, line, text);
            (i < c.firstHalf ? first : second).add(c.rule, line, text);
        }
    }
    // The halves get their QSO counts before append(), which has to add them: 5 and 7 make 12.
    first.qsos = 5;
    second.qsos = 7;
    whole.qsos = 12;
    first.append(second);
    // Only the joined report is compared with the whole one, by text and by both counters, since a
    // sum could be worded right and counted wrong.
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
        // True for i = 10000, 20000 and so on to 110000, which is 11 times. These work K0A, the
        // call of i = 0, so the first station itself has to be left out by i > 0.
        const QByteArray call = "K" + QByteArray::number(again ? 0 : i) + "A";
        const QByteArray zone = again ? "6" : "5";
        // Every 25000th has a zone that is none; one goes back in time.
        const QByteArray received = i % 25000 == 7 ? "41" : zone;
        // A hundred QSOs share each minute from 0100 on. The last one is at minute 60 + 1199 =
        // 1259, or 2059, so the log stays inside the first contest day. QSO 70001 alone is put at
        // 0000, still within the period, so it is out of order and nothing else.
        const int minute = i == 70001 ? 0 : 60 + i / 100;
        // The time is built as a number of hours times 100 plus minutes and padded to four digits:
        // minute 760 gives 12 * 100 + 40 = 1240, and minute 60 gives 0100.
        log += QStringLiteral("QSO: 14025 CW 2024-11-%1 %2 DL1ABC 599 14 %3 599 %4\n")
                   .arg(23 + minute / 1440)
                   .arg(minute % 1440 / 60 * 100 + minute % 60, 4, 10, QChar(u'0'))
                   .arg(QString::fromLatin1(call), QString::fromLatin1(received))
                   .toLatin1();
    }
    log += "SOAPBOX: late but fine\nEND-OF-LOG:\n";
    // The test says something about blocks only if the log is big, so it stops here when the log
    // is not above 4 MiB.
    ASSERT_GT(log.size(), qsizetype{4} << 20);

    const CheckReport report =
        CabrilloCheck(tables().contests, tables().header).check(QByteArrayView(log));
    EXPECT_EQ(report.qsos, kQsos);
    EXPECT_EQ(report.errors(), 0) << listed(report);
    // 120000 / 10000 is 12, less the one for i = 0, which is the first contact itself: 11
    // duplicates, each of which also has the changed zone.
    EXPECT_EQ(report.count(CheckRule::Duplicate), kQsos / 10000 - 1);
    EXPECT_EQ(report.count(CheckRule::TwoExchanges), kQsos / 10000 - 1);
    // The remainder 7 is met at i = 7, 25007, 50007, 75007 and 100007. The division gives only 4,
    // hence the one added.
    EXPECT_EQ(report.count(CheckRule::ReceivedValue), kQsos / 25000 + 1);
    // The QSO after the early one is back at its normal time, which is later than 0000, so the
    // jump counts once.
    EXPECT_EQ(report.count(CheckRule::OutOfOrder), 1);
    // 11 duplicates, 11 changed zones, 5 bad zones and 1 QSO out of order make 28. An equal total
    // means that splitting the log brought no finding of its own.
    EXPECT_EQ(report.warnings(), 2 * (kQsos / 10000 - 1) + kQsos / 25000 + 1 + 1) << listed(report);
    const std::string found = listed(report);
    EXPECT_NE(found.find(std::to_string(header + 20001) +
                         " warning: duplicate of line 6 (K0A on 20m in CW)"),
              std::string::npos)
        << found;
    // This is i = 50007, deep in the log, so its line number is right only if the lines of
    // everything before it are counted in.
    EXPECT_NE(found.find(std::to_string(header + 50008) + " warning: received zone 41 is not 1-40"),
              std::string::npos)
        << found;
    // The early QSO, i = 70001, is compared with the line directly before it.
    EXPECT_NE(found.find(std::to_string(header + 70002) +
                         " warning: QSO at 2024-11-23 0000 after line " +
                         std::to_string(header + 70001)),
              std::string::npos)
        << found;
}

// Each rule of the notation, for a year the contest's own records give.
TEST(ContestPeriod, RulesGiveTheDaysOfTheirYear) {
    // The expected text ends with the last minute inside the window, not with the first one after
    // it: 30 hours from Saturday 4 November 2006 at 2100 run to Monday at 0300, written as 0259.
    // In 2022 the 1st of January was itself a Saturday, so "after the 1st" moves the start to the
    // 8th.
    const struct {
        const char* rule;
        int year;
        const char* window;
    } cases[] = {
        {"last full weekend of November, Sat 0000, 48h", 2024,
         "2024-11-23 0000 to 2024-11-24 2359 UTC"},
        // 2024-11-30 is a Saturday whose Sunday is in December.
        {"last full weekend of November, Sat 0000, 48h", 2025,
         "2025-11-29 0000 to 2025-11-30 2359 UTC"},
        {"last full weekend of January, Fri 2200, 48h", 2025,
         "2025-01-24 2200 to 2025-01-26 2159 UTC"},
        {"first full weekend of January after the 1st, Sat 1800, 30h", 2022,
         "2022-01-08 1800 to 2022-01-09 2359 UTC"},
        {"first full weekend of November, Sat 2100, 30h", 2006,
         "2006-11-04 2100 to 2006-11-06 0259 UTC"},
        {"next to last full weekend of November, Sat 1200, 24h", 2024,
         "2024-11-16 1200 to 2024-11-17 1159 UTC"},
        {"second Sunday of January, 0900, 2h", 2025, "2025-01-12 0900 to 2025-01-12 1059 UTC"},
        {"first Sunday of September after the 6th, 0000, 4h", 2026,
         "2026-09-13 0000 to 2026-09-13 0359 UTC"},
        {"last Saturday of February, 1800, 12h", 2025, "2025-02-22 1800 to 2025-02-23 0559 UTC"},
        {"July 1, 0000, 24h", 2023, "2023-07-01 0000 to 2023-07-01 2359 UTC"},
        {"second full weekend of March, Sat 1200, 90min", 2019,
         "2019-03-09 1200 to 2019-03-09 1329 UTC"},
    };
    for (const auto& c : cases) {
        const ContestPeriod period = ContestPeriod::parse(QString::fromUtf8(c.rule));
        // 1 June is a start from which the nearest window belongs to the same year, even for late
        // contests: 29 November 2025 is 181 days ahead, while the window of November 2024 ended
        // 188 days before.
        const qint64 midYear = ContestPeriod::minuteOf(c.year, 6, 1, 0, 0);
        EXPECT_EQ(ContestPeriod::describe(period.nearest(midYear)), QString::fromUtf8(c.window))
            << c.rule;
    }
}

TEST(ContestPeriod, WeeklySessionsAndTheEdgesOfAWindow) {
    // Two sessions in one rule, parted by a semicolon. A minute counts when it falls in either of
    // them, and the first minute after a session is already outside.
    const ContestPeriod cwt = ContestPeriod::parse(u"weekly Wed, 1300, 1h; weekly Thu, 0300, 1h");
    // 2024-11-20 was a Wednesday.
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 13, 0)));
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 13, 59)));
    EXPECT_FALSE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 14, 0)));
    // A Thursday, so this one is held by the second session.
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 21, 3, 30)));
    EXPECT_FALSE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 19, 13, 30)));
    EXPECT_TRUE(cwt.hasDays());
    // At 1500 the Wednesday session has been over for an hour and the Thursday one is twelve hours
    // away, so the nearest window is the one just past.
    EXPECT_EQ(ContestPeriod::describe(cwt.nearest(ContestPeriod::minuteOf(2024, 11, 20, 15, 0))),
              QStringLiteral("2024-11-20 1300 to 2024-11-20 1359 UTC"));

    // The minutes on each side of both edges: the first minute belongs to the window, the minute
    // 48 hours after it does not.
    const ContestPeriod ww = ContestPeriod::parse(u"last full weekend of November, Sat 0000, 48h");
    EXPECT_FALSE(ww.contains(ContestPeriod::minuteOf(2024, 11, 22, 23, 59)));
    EXPECT_TRUE(ww.contains(ContestPeriod::minuteOf(2024, 11, 23, 0, 0)));
    EXPECT_TRUE(ww.contains(ContestPeriod::minuteOf(2024, 11, 24, 23, 59)));
    EXPECT_FALSE(ww.contains(ContestPeriod::minuteOf(2024, 11, 25, 0, 0)));
    // A length without a day is a valid period too, and "*" stands for none at all.
    EXPECT_EQ(ContestPeriod::parse(u"24h").lengthMinutes(), 24 * 60);
    EXPECT_TRUE(ContestPeriod::parse(u"*").isEmpty());
}

// The shipped periods hold the dates their sources give for a year.
TEST(ContestPeriod, ShippedRowsHoldTheDatesTheirSourcesGive) {
    // A contest can be held more than once a year: NA-SPRINT-CW has a February and a September row
    // for 2026, and its one period must hold both.
    const struct {
        const char* contest;
        int year, month, day, hour, minute;
    } starts[] = {
        {"CQ-160-CW", 2025, 1, 24, 22, 0},     {"CQ-160-SSB", 2025, 2, 21, 22, 0},
        {"CQ-VHF", 2024, 7, 20, 18, 0},        {"CQ-M", 2024, 5, 11, 12, 0},
        {"HELVETIA", 2026, 4, 25, 13, 0},      {"RDXC", 2024, 3, 16, 12, 0},
        {"DARC-10", 2025, 1, 12, 9, 0},        {"NA-SPRINT-CW", 2026, 2, 8, 0, 0},
        {"NA-SPRINT-CW", 2026, 9, 13, 0, 0},   {"OCEANIA-DX-CW", 2019, 10, 12, 8, 0},
        {"OCEANIA-DX-SSB", 2019, 10, 5, 8, 0}, {"PACC", 2012, 2, 11, 12, 0},
        {"PACC", 2014, 2, 8, 12, 0},           {"SAC-SSB", 2013, 10, 12, 12, 0},
        {"YO-DX-HF", 2006, 8, 26, 12, 0},      {"CA-QSO-PARTY", 2024, 10, 5, 16, 0},
        {"EUDXC", 2021, 2, 6, 12, 0},          {"ARRL-VHF-JUN", 2024, 6, 8, 18, 0},
    };
    for (const auto& s : starts) {
        const Contest* contest = tables().contests.find(QString::fromUtf8(s.contest));
        // The period is read through this pointer below, so a name the table lacks must end the
        // test here.
        ASSERT_NE(contest, nullptr) << s.contest;
        const qint64 start = ContestPeriod::minuteOf(s.year, s.month, s.day, s.hour, s.minute);
        EXPECT_TRUE(contest->period.contains(start)) << s.contest << " " << s.year;
        // Together with the line above this fixes the start to the minute: a window that opened
        // too early would pass the first check alone.
        EXPECT_FALSE(contest->period.contains(start - 1)) << s.contest << " " << s.year;
    }
    // Every other contest of the table must state a period. The two named here may go without one,
    // but nothing requires that they do.
    for (const Contest* contest : tables().contests.contests())
        EXPECT_FALSE(contest->names.front() != u"LZ-OPEN" &&
                     contest->names.front() != u"ARRL-10-GHZ" && contest->period.isEmpty())
            << contest->names.front().toStdString();
}

TEST(HeaderValues, RowsAndTheirFaults) {
    HeaderValues values;
    values.read(
        lines({"# comment", "CATEGORY-POWER : error : HIGH LOW", "SOAPBOX : - : * : * : 75"}),
        QStringLiteral("h.txt"));
    // A later row for the same tag takes the place of the earlier one, although its tag is in
    // lower case: what counts for an unlisted value changes from error to warning, and MEDIUM is
    // now listed.
    values.read(lines({"category-power : warning : HIGH LOW QRP MEDIUM"}), QStringLiteral("i.txt"));
    ASSERT_NE(values.find(u"Category-Power"), nullptr);
    EXPECT_EQ(values.find(u"CATEGORY-POWER")->unlisted, HeaderTag::Unlisted::Warning);
    EXPECT_TRUE(values.find(u"CATEGORY-POWER")->lists(u"medium"));
    // The 75 comes from the fifth column; the stars in the columns before it set no values and no
    // number of lines.
    EXPECT_EQ(values.find(u"SOAPBOX")->maxLength, 75);
    EXPECT_EQ(values.find(u"NAME"), nullptr);

    // The faulty row is always read as the second line, after a good one, which is why each
    // message starts with h.txt:2.
    const struct {
        const char* line;
        const char* message;
    } faults[] = {
        {"CATEGORY-POWER : error", "h.txt:2: expected TAG : UNLISTED : VALUES [: LINES [: "
                                   "LENGTH]], found 2 columns"},
        {"CATEGORY-POWER : fatal : HIGH", "h.txt:2: 'fatal' is not error, warning or -"},
        {"CATEGORY-POWER : error : *", "h.txt:2: no values listed"},
        {"NAME : - : JOHN", "h.txt:2: a tag of any value lists none (write *)"},
        {"ADDRESS : - : * : six", "h.txt:2: the number of lines 'six' is no whole number above 0"},
    };
    for (const auto& f : faults) {
        // A new object for each row, so that nothing read for an earlier fault can be left in it.
        HeaderValues kept;
        try {
            kept.read(lines({"CALLSIGN : - : *", f.line}), QStringLiteral("h.txt"));
            // Reached only when read() accepts the faulty row.
            ADD_FAILURE() << f.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(f.message));
        }
        // The good first row must not be kept either: a read that fails leaves an empty object
        // empty.
        EXPECT_TRUE(kept.isEmpty());
    }
}

namespace {

// A value of each token kind that every contest of the table takes.
QString sampleOf(TokenKind kind, const QString& mode) {
    // The values have to fit whatever contest asks for the kind, on the sent side as well as the
    // received one, so each is chosen to be plain and in range.
    switch (kind) {
    case TokenKind::Report:
        // Modes sent by keying take a report of three digits, the spoken ones a report of two.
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
        return QStringLiteral("ABC");
    }
}

// The first alternative of side without a district (whose values depend on
// the entity), as text.
QString exchangeOf(const std::vector<ExchangeTemplate>& side, const QString& mode) {
    for (const ExchangeTemplate& exchange : side) {
        // A single district token rules out the whole alternative, and the next one is tried.
        if (std::any_of(exchange.begin(), exchange.end(),
                        [](const ExchangeToken& t) { return t.kind == TokenKind::District; }))
            continue;
        QStringList tokens;
        for (const ExchangeToken& t : exchange)
            tokens.append(sampleOf(t.kind, mode));
        return tokens.join(u' ');
    }
    // Reached when each alternative has a district. The caller refuses an empty exchange and names
    // the contest.
    return {};
}

QString adifField(const char* name, const QString& value) {
    // Gives, for example, <CALL:4>W1AW. The length is counted in QString units, which equals the
    // bytes written only for plain ASCII, as all values here are. The value is filled in last, so
    // a percent sign in it could not be taken for a placeholder.
    return QStringLiteral("<%1:%2>%3").arg(QLatin1StringView(name)).arg(value.size()).arg(value);
}

} // namespace

// What the Cabrillo direction writes for a record of each table contest, with
// the header lines a log should have, checks with no finding at all.
TEST(CabrilloCheck, CabrilloDirectionWritesCleanLogsOfEveryContest) {
    // Frequencies in MHz, one inside each band that a contest of the table lists first. A contest
    // starting with a band not in this list stops the test below with its name, and needs a row
    // here.
    const std::pair<const char*, const char*> frequencies[] = {
        {"160m", "1.830"},    {"80m", "3.550"},    {"40m", "7.030"},     {"20m", "14.030"},
        {"15m", "21.030"},    {"10m", "28.030"},   {"6m", "50.100"},     {"2m", "144.100"},
        {"1.25m", "222.100"}, {"70cm", "432.100"}, {"3cm", "10368.100"},
    };
    // From the mode code of the contest table to the mode name an ADIF record uses.
    const std::pair<const char*, const char*> adifModes[] = {
        {"CW", "CW"}, {"PH", "SSB"}, {"RY", "RTTY"}, {"DG", "FT8"}, {"FM", "FM"}};
    int checked = 0;
    for (const Contest* contest : tables().contests.contests()) {
        const std::string name = contest->names.front().toStdString();
        // Only the first mode and the first band of a contest are tried; one that names none gets
        // CW and 20m.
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
        // A period that is only a length gives no window with days, so its end is not after its
        // start, and noon on 1 June serves instead.
        const qint64 minute =
            w.end > w.start ? w.start : ContestPeriod::minuteOf(2024, 6, 1, 12, 0);
        // describe() is used here just to turn a minute into text. A window of one minute reads
        // like "2024-11-23 0000 to ...", so the first ten characters are the date and the four
        // from index 11 the time.
        const QString when = ContestPeriod::describe({minute, minute + 1});
        // ADIF writes the date without hyphens, as 20241123.
        const QString date = when.left(10).remove(u'-');
        const QString time = when.mid(11, 4);

        const QString sent = exchangeOf(contest->sent, mode);
        const QString received = exchangeOf(contest->received, mode);
        ASSERT_FALSE(sent.isEmpty() || received.isEmpty()) << name;
        // Both exchanges go in as whole strings, so the exporter has to fit them to the contest's
        // columns by itself.
        const QString record = adifField("CALL", QStringLiteral("W1AW")) +
                               adifField("QSO_DATE", date) + adifField("TIME_ON", time) +
                               adifField("FREQ", freq) + adifField("MODE", adifMode) +
                               adifField("STATION_CALLSIGN", QStringLiteral("DL1ABC")) +
                               adifField("STX_STRING", sent) + adifField("SRX_STRING", received) +
                               QStringLiteral("<EOR>\n");
        CabrilloExport::Settings settings;
        settings.contest = contest->names.front();
        // Header lines whose absence the checker warns about. SINGLE-OP is chosen since a
        // multi-operator entry would need an OPERATORS line as well.
        settings.headerLines = {QStringLiteral("LOCATION: DX"),
                                QStringLiteral("EMAIL: dl1abc@example.org"),
                                QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP")};
        const CabrilloExport::Result result =
            CabrilloExport(tables().contests, settings).fromBytes(record.toUtf8());
        // The message is only put together when the check fails, so front() is not called on an
        // empty list.
        ASSERT_TRUE(result.problems.empty())
            << name << ": " << result.problems.front().message.toStdString();
        // No contest is passed on, so the checker must also recognise the CONTEST line the
        // exporter wrote.
        const CheckReport report = check(TextFileReader::decodeLines(result.text()).toStringList());
        EXPECT_EQ(listed(report), "") << name << "\n" << result.text().toStdString();
        // Guards against a log that has no findings because its QSO line was never counted.
        EXPECT_EQ(report.qsos, 1) << name;
        ++checked;
    }
    // Without this the test would pass on an empty or badly shortened table, where the loop has
    // little or nothing to check.
    EXPECT_GE(checked, 60);
}
