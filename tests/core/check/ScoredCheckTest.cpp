// The score counted on the check's way through a log is the score counted on
// its own, a big log on every core included.
#include "CabrilloCheck.h"

#include "ContestTable.h"
#include "CountryFile.h"
#include "HeaderValues.h"
#include "LogScorer.h"
#include "LogSource.h"
#include "ScoringTable.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravenquay;

namespace {

// Has a prefix for each call the test makes up: K, W and N calls, KB9ZZ among them, fall to the
// United States, the others to Austria, Japan and Germany.
constexpr QStringView kCountries =
    u"Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    u"    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR;\n"
    u"Austria:                  15:  28:  EU:   47.33:   -13.33:    -1.0:  OE:\n"
    u"    OE;\n"
    u"United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    u"    AA,K,N,W;\n"
    u"Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    u"    JA;\n";

TEST(ScoredCheck, SameScoreAsCountedAlone) {
    ContestTable contests = ContestTable::load({QStringLiteral(RAVENQUAY_CONTEST_TABLE)});
    const ScoringTable scoring = ScoringTable::load({QStringLiteral(RAVENQUAY_SCORING_TABLE)});
    HeaderValues header;
    header.readFile(QStringLiteral(RAVENQUAY_HEADER_TABLE));
    const CountryFile countries = CountryFile::parse(kCountries, QStringLiteral("cty.dat"));
    const LogScorer scorer(contests, scoring, &countries);
    const CabrilloCheck check(contests, header);

    // Some 200,000 lines: past the size from which the check and the score go
    // on every core, with duplicates, X-QSO lines and QSOs after the contest.
    QByteArray log = "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nCALLSIGN: DL1ABC\n"
                     "CLAIMED-SCORE: 1\n";
    const char* calls[] = {"K1A", "OE1B", "JA1C", "DL2D", "W2E", "N3F", "KB9ZZ"};
    const char* zones[] = {"05", "15", "25", "14", "05", "05", "41"};
    const char* freqs[] = {"14025", " 7025", "21025", "28025", " 3525"};
    for (int i = 0; i < 200000; ++i) {
        // The call repeats every 7 * 997 = 6979 lines and the band every 5, so the same call on
        // the same band comes back after 34895 lines; 200000 lines hold several such rounds, which
        // gives the duplicates.
        const int c = i % 7;
        const QByteArray call = QByteArray(calls[c]) + QByteArray::number(i % 997);
        // i = 0 is both an X-QSO and dated the 25th, after the contest's last minute on the 24th.
        log += (i % 101 == 0 ? "X-QSO: " : "QSO: ") + QByteArray(freqs[i % 5]) + " CW " +
               (i % 89 == 0 ? "2024-11-25" : "2024-11-23") + " 1200 DL1ABC 599 14 " + call +
               " 599 " + zones[c] + "\n";
    }
    log += "END-OF-LOG:\n";
    // The directory is deleted with dir, so dir must outlive both passes over the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.log"));
    testsupport::writeBytes(path, log);

    const LogSource source = LogSource::file(path);
    const LogScore alone = scorer.score(source, std::nullopt);
    LogScore beside;
    // Fills beside while it checks, from the same source the scorer read alone above.
    const CheckReport report = check.check(source, std::nullopt, {}, scorer, beside);
    ASSERT_TRUE(alone.scored()) << alone.unscored.toStdString();
    // These three counts must not be zero, or the equal scores below would say nothing of
    // duplicates, X-QSO lines and QSOs outside the period.
    EXPECT_GT(alone.total.dupes, 0);
    EXPECT_GT(alone.xQsos, 0);
    EXPECT_GT(alone.outsidePeriod, 0);
    EXPECT_EQ(beside.score, alone.score);
    // The text is compared as well, since two scores can agree in the total and differ in what
    // they report.
    EXPECT_EQ(beside.text(QStringLiteral("big.log")), alone.text(QStringLiteral("big.log")));
    // X-QSO lines are not counted as QSOs: i = 0, 101, ... 199980 makes 1980 + 1 of them, the 1
    // for i = 0, which leaves 198019.
    EXPECT_EQ(report.qsos, 200000 - 200000 / 101 - 1);
}

} // namespace
