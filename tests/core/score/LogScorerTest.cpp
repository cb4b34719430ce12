// The score of small logs, one for each shape of scoring, worked out by hand
// against the shipped contest and scoring tables and a country file of a few
// entities.
#include "LogScorer.h"

#include "ContestTable.h"
#include "CountryFile.h"
#include "Failure.h"
#include "ScoringTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;

namespace {

constexpr QStringView kCountries =
    u"Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    u"    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR;\n"
    u"Austria:                  15:  28:  EU:   47.33:   -13.33:    -1.0:  OE:\n"
    u"    OE;\n"
    u"Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
    u"    I;\n"
    u"Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
    u"    IT9;\n"
    u"United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    u"    AA,K,N,W;\n"
    u"Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
    u"    KH6;\n"
    u"Mexico:                   06:  10:  NA:   21.32:   100.23:     6.0:  XE:\n"
    u"    XE;\n"
    u"Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    u"    VA,VE,=VER20240101;\n"
    u"Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    u"    JA;\n";

class LogScorerTest : public ::testing::Test {
protected:
    static const ContestTable& contests() {
        static const ContestTable table =
            ContestTable::load({QStringLiteral(RAVENQUAY_CONTEST_TABLE)});
        return table;
    }
    static const ScoringTable& scoring() {
        static const ScoringTable table =
            ScoringTable::load({QStringLiteral(RAVENQUAY_SCORING_TABLE)});
        return table;
    }
    static const CountryFile& countries() {
        static const CountryFile file = CountryFile::parse(kCountries, QStringLiteral("cty.dat"));
        return file;
    }

    // A log of contest from call with the QSO lines given (tag and all).
    static LogScore score(const QString& contest, const QString& call, const QStringList& qsos) {
        QStringList lines{QStringLiteral("START-OF-LOG: 3.0"),
                          QStringLiteral("CONTEST: ") + contest,
                          QStringLiteral("CALLSIGN: ") + call};
        lines += qsos;
        lines.append(QStringLiteral("END-OF-LOG:"));
        return LogScorer(contests(), scoring(), &countries()).score(testsupport::lines(lines));
    }
};

// Zones and countries per band, the WAE list's own entities counted apart;
// own-country QSOs score nothing and still give their multipliers.
TEST_F(LogScorerTest, ZonesAndCountriesPerBand) {
    const LogScore s = score(
        QStringLiteral("CQ-WW-CW"), QStringLiteral("DL1ABC"),
        {
            QStringLiteral("QSO: 14025 CW 2024-11-23 0000 DL1ABC 599 14 K1AA 599 05"),  // 3, z5 K
            QStringLiteral("QSO: 14025 CW 2024-11-23 0001 DL1ABC 599 14 K1AB 599 05"),  // 3
            QStringLiteral("QSO: 14025 CW 2024-11-23 0002 DL1ABC 599 14 K1AA 599 05"),  // dupe
            QStringLiteral("QSO:  7025 CW 2024-11-23 0003 DL1ABC 599 14 K1AA 599 05"),  // 3, z5 K
            QStringLiteral("QSO: 14025 CW 2024-11-23 0004 DL1ABC 599 14 DL2XX 599 14"), // 0, z14 DL
            QStringLiteral("QSO: 14025 CW 2024-11-23 0005 DL1ABC 599 14 OE1AA 599 15"), // 1, z15 OE
            QStringLiteral("QSO: 14025 CW 2024-11-23 0006 DL1ABC 599 14 IT9ABC 599 15"), // 1, IT9
            QStringLiteral("QSO: 14025 CW 2024-11-23 0007 DL1ABC 599 14 VE2AA 599 02"),  // 3, z2 VE
            QStringLiteral("QSO: 14025 CW 2024-11-23 0008 DL1ABC 599 14 K2ZZ 599 41"), // 3, no zone
            QStringLiteral("X-QSO: 14025 CW 2024-11-23 0009 DL1ABC 599 14 XE1AA 599 06"),
            QStringLiteral("QSO: 14025 CW 2024-11-30 0010 DL1ABC 599 14 XE2AA 599 06"), // after
            QStringLiteral("QSO: 10125 CW 2024-11-23 0011 DL1ABC 599 14 XE3AA 599 06"), // 30m
        });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].band, u"40m");
    EXPECT_EQ(s.rows[0].points, 3);
    EXPECT_EQ(s.rows[0].multipliers, (std::vector<qint64>{1, 1}));
    EXPECT_EQ(s.rows[1].band, u"20m");
    EXPECT_EQ(s.rows[1].qsos, 8);
    EXPECT_EQ(s.rows[1].dupes, 1);
    EXPECT_EQ(s.rows[1].points, 14);
    EXPECT_EQ(s.rows[1].multipliers, (std::vector<qint64>{4, 5}));
    EXPECT_EQ(s.xQsos, 1);
    EXPECT_EQ(s.outsidePeriod, 1);
    EXPECT_EQ(s.offContest, 1);
    EXPECT_EQ(s.multipliers, 11);
    EXPECT_EQ(s.score, 17 * 11);
    EXPECT_EQ(s.formulaLine(), u"score: 17 points x 11 mults (5 cqz + 6 dxcc+wae) = 187");
    EXPECT_EQ(s.countryFileVersion, u"20240101");
}

// Points by where the two stations are, one QSO a log.
TEST_F(LogScorerTest, PointsByContinent) {
    struct Case {
        const char* own;
        const char* worked;
        const char* zone;
        qint64 points;
    } cases[] = {
        {"K1ABC", "VE2AA", "05", 2}, // both in North America, two countries
        {"K1ABC", "XE1AA", "06", 2},  {"K1ABC", "K2AA", "05", 0},  // own country
        {"K1ABC", "DL1AA", "14", 3},  {"K1ABC", "KH6AA", "31", 3}, // Oceania
        {"DL1ABC", "OE1AA", "15", 1},                              // one continent, two countries
        {"DL1ABC", "JA1AA", "25", 3},
    };
    for (const Case& c : cases) {
        const LogScore s =
            score(QStringLiteral("CQ-WW-CW"), QString::fromLatin1(c.own),
                  {QStringLiteral("QSO: 14025 CW 2024-11-23 0000 %1 599 05 %2 599 %3")
                       .arg(QLatin1StringView(c.own), QLatin1StringView(c.worked),
                            QLatin1StringView(c.zone))});
        ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
        EXPECT_EQ(s.total.points, c.points) << c.own << " works " << c.worked;
    }
}

// WPX prefixes count once whatever the band; points by band and continent.
TEST_F(LogScorerTest, PrefixesOnce) {
    const LogScore s =
        score(QStringLiteral("CQ-WPX-CW"), QStringLiteral("K1ABC"),
              {
                  QStringLiteral("QSO: 14025 CW 2024-05-25 0000 K1ABC 599 1 DL1AA 599 1"), // 3, DL1
                  QStringLiteral("QSO:  7025 CW 2024-05-25 0001 K1ABC 599 2 DL1AA 599 2"), // 6
                  QStringLiteral("QSO:  7025 CW 2024-05-25 0002 K1ABC 599 3 DL2BB 599 3"), // 6, DL2
                  QStringLiteral("QSO: 14025 CW 2024-05-25 0003 K1ABC 599 4 K2AA 599 4"),  // 1, K2
                  QStringLiteral("QSO: 14025 CW 2024-05-25 0004 K1ABC 599 5 VE2AA 599 5"), // 2, VE2
                  QStringLiteral("QSO:  3525 CW 2024-05-25 0005 K1ABC 599 6 XE1A 599 6"),  // 4, XE1
                  QStringLiteral("QSO: 14025 CW 2024-05-25 0006 K1ABC 599 7 DL1AA 599 7"), // dupe
              });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    EXPECT_EQ(s.total.points, 22);
    EXPECT_EQ(s.total.dupes, 1);
    EXPECT_EQ(s.multipliers, 5);
    EXPECT_EQ(s.score, 110);
}

// States and provinces per band from the exchange, as ADIF names them (PQ is
// QC); a DX station working DX scores nothing.
TEST_F(LogScorerTest, StatesAndProvinces) {
    const LogScore s = score(
        QStringLiteral("ARRL-DX-CW"), QStringLiteral("DL1ABC"),
        {
            QStringLiteral("QSO: 14025 CW 2024-02-17 1200 DL1ABC 599 100 K1AA 599 MA"),   // 3, MA
            QStringLiteral("QSO: 14025 CW 2024-02-17 1201 DL1ABC 599 100 W1AW 599 MA"),   // 3
            QStringLiteral("QSO: 14025 CW 2024-02-17 1202 DL1ABC 599 100 VE3AA 599 ON"),  // 3, ON
            QStringLiteral("QSO: 14025 CW 2024-02-17 1203 DL1ABC 599 100 VE2AB 599 PQ"),  // 3, QC
            QStringLiteral("QSO: 14025 CW 2024-02-17 1204 DL1ABC 599 100 VA2XY 599 QC"),  // 3
            QStringLiteral("QSO:  7025 CW 2024-02-17 1205 DL1ABC 599 100 K1AA 599 MA"),   // 3, MA
            QStringLiteral("QSO: 14025 CW 2024-02-17 1206 DL1ABC 599 100 DL2AA 599 100"), // 0
            QStringLiteral("QSO: 14025 CW 2024-02-17 1207 DL1ABC 599 100 K3ZZ 599 XX"),   // 3
        });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    EXPECT_EQ(s.total.points, 21);
    EXPECT_EQ(s.total.multipliers, (std::vector<qint64>{0, 4}));
    EXPECT_EQ(s.score, 84);
}

// QTC lines score a point each; bands weigh their multipliers.
TEST_F(LogScorerTest, QtcsAndWeightedBands) {
    const LogScore s =
        score(QStringLiteral("WAE CW"), QStringLiteral("K1ABC"),
              {
                  QStringLiteral("QSO: 14025 CW 2024-08-10 0000 K1ABC 599 1 DL1AA 599 1"), // DL
                  QStringLiteral("QSO: 14025 CW 2024-08-10 0001 K1ABC 599 2 OE1AA 599 1"), // OE
                  QStringLiteral("QSO:  7025 CW 2024-08-10 0002 K1ABC 599 3 DL1AA 599 2"), // DL x3
                  QStringLiteral("QSO: 14025 CW 2024-08-10 0003 K1ABC 599 4 IT9AA 599 3"), // IT9
                  QStringLiteral("QSO: 14025 CW 2024-08-10 0004 K1ABC 599 5 VE2AA 599 4"), // 0
                  QStringLiteral("QTC: 14025 CW 2024-08-10 0100 K1ABC 1/3 DL2AA 0001 DL3AA 001"),
                  QStringLiteral("QTC: 14025 CW 2024-08-10 0100 K1ABC 1/3 DL2AA 0002 DL4AA 002"),
                  QStringLiteral("QTC: 14025 CW 2024-08-10 0100 K1ABC 1/3 DL2AA 0003 DL5AA 003"),
              });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    EXPECT_EQ(s.total.points, 4);
    EXPECT_EQ(s.qtcs, 3);
    EXPECT_EQ(s.multipliers, 3 * 2 + 1 * 3);
    EXPECT_EQ(s.score, (4 + 3) * 9);
}

// A European station counts call areas of the big countries in place of the country.
TEST_F(LogScorerTest, CallAreas) {
    const LogScore s = score(
        QStringLiteral("WAE CW"), QStringLiteral("DL1ABC"),
        {
            QStringLiteral("QSO: 14025 CW 2024-08-10 0000 DL1ABC 599 1 K1AA 599 1"),  // K-1
            QStringLiteral("QSO: 14025 CW 2024-08-10 0001 DL1ABC 599 2 W1AW 599 1"),  // -
            QStringLiteral("QSO: 14025 CW 2024-08-10 0002 DL1ABC 599 3 K2BB 599 1"),  // K-2
            QStringLiteral("QSO: 14025 CW 2024-08-10 0003 DL1ABC 599 4 KH6AA 599 1"), // KH6
            QStringLiteral("QSO: 14025 CW 2024-08-10 0004 DL1ABC 599 5 OE1AA 599 1"), // 0, none
        });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    EXPECT_EQ(s.total.points, 4);
    EXPECT_EQ(s.total.multipliers, (std::vector<qint64>{0, 2, 1}));
    EXPECT_EQ(s.score, 4 * 3 * 2);
}

// Points alone; a station outside Europe scores only with Europe.
TEST_F(LogScorerTest, PointsWithoutMultipliers) {
    const LogScore s =
        score(QStringLiteral("EU-SPRINT-SPRING-CW"), QStringLiteral("K1ABC"),
              {
                  QStringLiteral("QSO: 14025 CW 2024-04-06 1600 K1ABC 1 JOE DL1AA 1 HANS"),
                  QStringLiteral("QSO: 14025 CW 2024-04-06 1601 K1ABC 2 JOE VE2AA 1 PAUL"),
                  QStringLiteral("QSO: 14025 CW 2024-04-06 1602 K1ABC 3 JOE DL1AA 2 HANS"),
                  QStringLiteral("QSO:  7025 CW 2024-04-06 1603 K1ABC 4 JOE DL1AA 3 HANS"),
              });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    EXPECT_EQ(s.total.dupes, 1);
    EXPECT_EQ(s.score, 2);
    EXPECT_TRUE(s.multiplierNames.isEmpty());
    EXPECT_EQ(s.formulaLine(), u"score: 2 points = 2");
}

// A contest counted per mode: a row per band and mode, a station worked once
// in each mode, multipliers in each.
TEST_F(LogScorerTest, CountedPerMode) {
    const LogScore s = score(
        QStringLiteral("ARRL-10"), QStringLiteral("K1ABC"),
        {
            QStringLiteral("QSO: 28025 CW 2024-12-14 0000 K1ABC 599 MA K2AA 599 NY"), // 4, NY
            QStringLiteral("QSO: 28400 PH 2024-12-14 0001 K1ABC 59 MA K2AA 59 NY"),   // 2, NY
            QStringLiteral("QSO: 28026 CW 2024-12-14 0002 K1ABC 599 MA K2AA 599 NY"), // dupe
            QStringLiteral("QSO: 28030 CW 2024-12-14 0003 K1ABC 599 MA DL1AA 599 1"), // 4, DL
            QStringLiteral("QSO: 28500 PH 2024-12-14 0004 K1ABC 59 MA XE1AA 59 CMX"), // 2, CMX
        });
    ASSERT_TRUE(s.scored()) << s.unscored.toStdString();
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].mode, u"CW");
    EXPECT_EQ(s.rows[0].dupes, 1);
    EXPECT_EQ(s.rows[0].points, 8);
    EXPECT_EQ(s.rows[1].mode, u"PH");
    EXPECT_EQ(s.rows[1].points, 4);
    EXPECT_EQ(s.multipliers, 4);
    EXPECT_EQ(s.score, 48);
}

// What is not scored says why, and the claimed score is compared at 2 %.
TEST_F(LogScorerTest, UnscoredSaysWhyAndClaimedScoreIsCompared) {
    EXPECT_EQ(score(QStringLiteral("ARRL-FD"), QStringLiteral("K1ABC"), {}).unscored,
              u"ARRL-FD is not scored: the power multiplier and the bonus points are not in a "
              u"Cabrillo log");
    EXPECT_EQ(score(QStringLiteral("NO-SUCH-TEST"), QStringLiteral("K1ABC"), {}).unscored,
              u"contest 'NO-SUCH-TEST' is not in the contest table");
    EXPECT_EQ(score(QStringLiteral("CQ-WW-CW"), QStringLiteral("ZZ9ZZ"), {}).unscored,
              u"the country file does not place the CALLSIGN ZZ9ZZ");
    const LogScore none = LogScorer(contests(), scoring(), nullptr)
                              .score(testsupport::lines({QStringLiteral("CONTEST: CQ-WW-CW"),
                                                         QStringLiteral("CALLSIGN: DL1ABC")}));
    EXPECT_FALSE(none.scored());

    LogScore s;
    s.score = 1000;
    for (const auto& [claimed, differs] :
         {std::pair{1020, false}, {980, false}, {1021, true}, {979, true}}) {
        s.claimed = claimed;
        EXPECT_EQ(s.claimedDiffers(), differs) << claimed;
    }
}

// The shipped table parses, has a row for every contest of the contest
// table (scored, or saying why not), and its faults are named by line.
TEST_F(LogScorerTest, TableRowsAndFaults) {
    for (const Contest* contest : contests().contests()) {
        EXPECT_NE(scoring().find(*contest), nullptr) << contest->names.front().toStdString();
    }
    ScoringTable table;
    EXPECT_THROW(
        table.read(testsupport::lines({QStringLiteral("X : band : 1 : - : points x mults")}),
                   QStringLiteral("S.txt")),
        Failure);
    try {
        table.read(testsupport::lines(
                       {QStringLiteral("# c"), QStringLiteral("X : band : near 1 : - : points")}),
                   QStringLiteral("S.txt"));
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.message(), u"S.txt:2: 'near' is no condition");
    }
    // A later row of the same name replaces the earlier.
    table.read(testsupport::lines({QStringLiteral("cq ww cw : once : 7 : - : points")}),
               QStringLiteral("user"));
    const Contest* cqww = contests().find(u"CQ-WW-CW");
    ASSERT_NE(cqww, nullptr);
    ASSERT_NE(table.find(*cqww), nullptr);
    EXPECT_EQ(table.find(*cqww)->points[0].points, 7);
}

} // namespace
