// Cabrillo logs checked through the real converter, as a script runs it.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::writeBytes;

namespace {

using Result = testsupport::ProcessResult;

QString fixture(const char* name) {
    return QDir(QStringLiteral(RAVENQUAY_FIXTURES)).filePath(QString::fromUtf8(name));
}

// The converter with the small country file of the fixtures, so that the
// claimed scores are the same wherever the tests run.
Result convert(const QStringList& arguments, const QByteArray& input = {}) {
    Result r =
        testsupport::runProcess(QStringLiteral(RAVENQUAY_CONVERT),
                                QStringList{"--cty", fixture("cty-small.dat")} + arguments, input);
    r.out.replace("\r\n", "\n");
    return r;
}

// CQ WW CW 2024 ran on the 23rd and 24th of November. Its claimed score:
// K1ABC 3 points, zone 5 and the United States on 20 m; JA1ZLO, whom the small
// country file does not place, 1 point and zone 25 on 40 m: 4 x 3 = 12.
const QByteArray kClean = "START-OF-LOG: 3.0\r\n"
                          "CONTEST: CQ-WW-CW\r\n"
                          "CALLSIGN: DL1ABC\r\n"
                          "LOCATION: DX\r\n"
                          "CATEGORY-OPERATOR: SINGLE-OP\r\n"
                          "EMAIL: dl1abc@example.org\r\n"
                          "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 14 K1ABC 599 5\r\n"
                          "QSO:  7012 CW 2024-11-23 0100 DL1ABC 599 14 JA1ZLO 599 25\r\n"
                          "END-OF-LOG:\r\n";

// Cut short, with a QSO after the contest and a busted zone: K1ABC alone
// scores, 3 x 2 = 6.
const QByteArray kFaulty = "START-OF-LOG: 3.0\n"
                           "CONTEST: CQ-WW-CW\n"
                           "CALLSIGN: DL1ABC\n"
                           "LOCATION: DX\n"
                           "EMAIL: dl1abc@example.org\n"
                           "QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 14 K1ABC 599 5\n"
                           "QSO: 14025 CW 2024-11-25 0100 DL1ABC 599 14 JA1ZLO 599 41\n";

} // namespace

TEST(CheckCommand, FindingsSummaryLinesAndExitStatus) {
    QTemporaryDir dir;
    const QString clean = dir.filePath("clean.log");
    const QString faulty = dir.filePath("faulty.log");
    writeBytes(clean, kClean);
    writeBytes(faulty, kFaulty);

    Result r = convert({"--check", clean});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (clean + ": 0 errors, 0 warnings, 2 QSOs, claimed score 12\n").toUtf8());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    r = convert({"--check", clean, faulty});
    EXPECT_EQ(r.status, 1);
    const QByteArray f = faulty.toUtf8();
    const QByteArray at7 = "ravenquay-convert: " + f + ":7: ";
    EXPECT_EQ(r.out, (clean + ": 0 errors, 0 warnings, 2 QSOs, claimed score 12\n").toUtf8() + at7 +
                         "error: no END-OF-LOG line: the log looks cut short\n" + at7 +
                         "warning: QSO at 2024-11-25 0100 outside the period of CQ-WW-CW "
                         "(2024-11-23 0000 to 2024-11-24 2359 UTC): the sponsor removes it\n" +
                         at7 +
                         "warning: received zone 41 is not 1-40: the robot scores the QSO as "
                         "busted\n" +
                         f + ": 1 error, 2 warnings, 2 QSOs, claimed score 6\n");

    r = convert({"--check", "--quiet", faulty, clean});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (faulty + ": 1 error, 2 warnings, 2 QSOs, claimed score 6\n" + clean +
                      ": 0 errors, 0 warnings, 2 QSOs, claimed score 12\n")
                         .toUtf8());

    // Standard input; the contest named wins over the log's.
    r = convert({"--check", "--quiet", "--contest", "CQ-WPX-CW", "-"}, kClean);
    EXPECT_EQ(r.status, 1);
    // Out of its period, and the zones read as serials that do not increase.
    EXPECT_EQ(r.out, "-: 1 error, 3 warnings, 2 QSOs, claimed score 0\n");

    // A log that cannot be read is an error of its own; the others go on.
    r = convert({"--check", "--quiet", dir.filePath("none.log"), clean});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("ravenquay-convert: " + dir.filePath("none.log").toUtf8()))
        << r.err.toStdString();
    EXPECT_EQ(r.out, (clean + ": 0 errors, 0 warnings, 2 QSOs, claimed score 12\n").toUtf8());
}

// The score's breakdown, and a CLAIMED-SCORE that does not match it; without
// a country file the summary line stays as it was.
TEST(CheckCommand, ScoreBreakdownAndClaimedScore) {
    QTemporaryDir dir;
    const QString log = dir.filePath("claimed.log");
    QByteArray claimed = kClean;
    claimed.replace("EMAIL: dl1abc@example.org\r\n",
                    "EMAIL: dl1abc@example.org\r\nCLAIMED-SCORE: 100\r\n");
    writeBytes(log, claimed);

    Result r = convert({"--check", "--score", log});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, ("ravenquay-convert: " + log +
                      ":7: warning: CLAIMED-SCORE 100 is more than 2 % off the 12 the QSO lines "
                      "score (ravenquay-convert --score shows how)\n" +
                      log + ": 0 errors, 1 warning, 2 QSOs, claimed score 12\n" + log +
                      ": CQ-WW-CW scored for DL1ABC (DL, EU, CQ zone 14, ITU zone 28)\n"
                      "  band   QSOs  dupes  points  cqz  dxcc+wae\n"
                      "  40m       1      0       1    1         0\n"
                      "  20m       1      0       3    1         1\n"
                      "  total     2      0       4    2         1\n"
                      "  1 QSO with a call the country file does not place (a newer cty.dat "
                      "may)\n"
                      "  score: 4 points x 3 mults (2 cqz + 1 dxcc+wae) = 12 (points x mults)\n"
                      "  claimed in the log: 100 (more than 2 % off)\n"
                      "  country file: " +
                      fixture("cty-small.dat") + ", version 20240101\n")
                         .toUtf8());

    const QString empty = dir.filePath("cty.dat");
    writeBytes(empty, "");
    r = convert({"--check", "--score", "--cty", empty, log});
    EXPECT_EQ(r.out, (log + ": 0 errors, 0 warnings, 2 QSOs\n" + log +
                      ": no score: the country file " + empty + " holds no countries\n")
                         .toUtf8());
    r = convert({"--score", "--contest", "ARRL-FD", log});
    EXPECT_EQ(r.out, (log + ": no score: ARRL-FD is not scored: the power multiplier and the "
                            "bonus points are not in a Cabrillo log\n")
                         .toUtf8());
}

TEST(CheckCommand, UsageErrors) {
    const QStringList cases[] = {
        {"--check"},
        {"--check", "--cabrillo", "a.log"},
        {"--check", "--adif3", "a.log"},
        {"--check", "-o", "out.adi", "a.log"},
        {"--check", "--header", "h.txt", "a.log"},
        {"--score", "-o", "out.adi", "a.log"},
    };
    for (const QStringList& arguments : cases) {
        const Result r = convert(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// The repository's own logs give the findings they have: hand-made, they are
// dated weeks before their contest or name none the table knows, and say
// nothing of LOCATION or EMAIL; none is cut short or has a shape a robot refuses.
TEST(CheckCommand, RepositorysLogs) {
    const struct {
        QString log;
        const char* summary;
    } logs[] = {
        // Scored from the United States (N0CALL) with every QSO out of the period.
        {fixture("worked-normal.cbr"), "1 error, 3 warnings, 1 QSO, claimed score 0"},
        {QStringLiteral(RAVENQUAY_SAMPLE), "1 error, 6 warnings, 3 QSOs, claimed score 0"},
        // Not scored: the small country file does not place OK9XQ; the others name
        // contests the table does not know.
        // OK-OM DX: its serials (001) fit the serial alternative, not the district one.
        {fixture("legacy-cp1250.cbr"), "0 errors, 2 warnings, 2 QSOs"},
        {fixture("legacy-cp1251.cbr"), "0 errors, 2 warnings, 2 QSOs"},
        {fixture("legacy-cp1252.cbr"), "0 errors, 4 warnings, 2 QSOs"},
    };
    for (const auto& l : logs) {
        const Result r = convert({"--check", l.log});
        EXPECT_EQ(r.out.split('\n').at(r.out.count('\n') - 1), l.log.toUtf8() + ": " + l.summary)
            << r.out.toStdString();
        // Their one error: the QSOs are weeks before CQ WW CW of their year.
        for (const QByteArray& line : r.out.split('\n')) {
            if (line.contains(": error: ")) {
                EXPECT_TRUE(line.contains("error: no QSO inside the period of CQ-WW-CW"))
                    << line.toStdString();
            }
        }
    }
}
