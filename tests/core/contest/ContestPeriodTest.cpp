/*
 * Checks that the text of a contest period turns into the right UTC windows. Rules are parsed into
 * a ContestPeriod, which is then asked for the window nearest to a moment or whether it contains
 * one; moments are whole minutes made by minuteOf, so adding or taking away 1 moves by a minute.
 * The last test asks the same of the periods in the shipped contest table, against known start
 * dates.
 */
#include "ContestPeriod.h"
#include "ContestTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ravenquay;

namespace {

// The table is read once, on first use, and shared; the Contest pointers taken from it stay valid
// for the whole run because the static is never changed.
const ContestTable& shipped() {
    static const ContestTable table = [] {
        ContestTable t;
        t.readFile(QStringLiteral(RAVENQUAY_CONTEST_TABLE));
        return t;
    }();
    return table;
}

} // namespace

// Each rule of the notation, for a year the contest's own records give.
TEST(ContestPeriod, RulesGiveTheDaysOfTheirYear) {
    // A window is described by its last minute, not by the minute after it: 48h from Saturday 0000
    // ends on Sunday at 2359.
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
        // June 1 makes the nearest window fall in the wanted year for these rules: January 2025 is
        // about four months before it, January 2026 more than seven after. A rule for late
        // December would find the previous year's window instead.
        const qint64 midYear = ContestPeriod::minuteOf(c.year, 6, 1, 0, 0);
        EXPECT_EQ(ContestPeriod::describe(period.nearest(midYear)), QString::fromUtf8(c.window))
            << c.rule;
    }
}

TEST(ContestPeriod, WeeklySessionsAndTheEdgesOfAWindow) {
    const ContestPeriod cwt = ContestPeriod::parse(u"weekly Wed, 1300, 1h; weekly Thu, 0300, 1h");
    // 2024-11-20 was a Wednesday.
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 13, 0)));
    // One hour from 1300 covers 1300 to 1359; the end, 1400, is already outside.
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 13, 59)));
    EXPECT_FALSE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 20, 14, 0)));
    // This minute belongs to the second rule after the semicolon, so one period can hold several
    // sessions.
    EXPECT_TRUE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 21, 3, 30)));
    EXPECT_FALSE(cwt.contains(ContestPeriod::minuteOf(2024, 11, 19, 13, 30)));
    EXPECT_TRUE(cwt.hasDays());
    // At 1500 the Wednesday session has been over for an hour and Thursday's is twelve hours away,
    // so nearest may look back.
    EXPECT_EQ(ContestPeriod::describe(cwt.nearest(ContestPeriod::minuteOf(2024, 11, 20, 15, 0))),
              QStringLiteral("2024-11-20 1300 to 2024-11-20 1359 UTC"));

    const ContestPeriod ww = ContestPeriod::parse(u"last full weekend of November, Sat 0000, 48h");
    EXPECT_FALSE(ww.contains(ContestPeriod::minuteOf(2024, 11, 22, 23, 59)));
    EXPECT_TRUE(ww.contains(ContestPeriod::minuteOf(2024, 11, 23, 0, 0)));
    EXPECT_TRUE(ww.contains(ContestPeriod::minuteOf(2024, 11, 24, 23, 59)));
    EXPECT_FALSE(ww.contains(ContestPeriod::minuteOf(2024, 11, 25, 0, 0)));
    // A period may be a length alone, without days; "*" gives no period at all.
    EXPECT_EQ(ContestPeriod::parse(u"24h").lengthMinutes(), 24 * 60);
    EXPECT_TRUE(ContestPeriod::parse(u"*").isEmpty());
}

// The shipped periods hold the dates their sources give for a year.
TEST(ContestPeriod, ShippedRowsHoldTheDatesTheirSourcesGive) {
    // NA-SPRINT-CW stands here with a February and a September date in the same year, so one row
    // has to yield both windows.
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
        const Contest* contest = shipped().find(QString::fromUtf8(s.contest));
        // This has to stop the test, since the lines below read through the pointer.
        ASSERT_NE(contest, nullptr) << s.contest;
        const qint64 start = ContestPeriod::minuteOf(s.year, s.month, s.day, s.hour, s.minute);
        EXPECT_TRUE(contest->period.contains(start)) << s.contest << " " << s.year;
        // The minute before must be outside, which pins the exact opening minute; the length is
        // not checked here.
        EXPECT_FALSE(contest->period.contains(start - 1)) << s.contest << " " << s.year;
    }
    // The two rows named here may go without a period; another row left without one fails, which
    // catches a period forgotten in a new row.
    for (const Contest* contest : shipped().contests())
        EXPECT_FALSE(contest->names.front() != u"LZ-OPEN" &&
                     contest->names.front() != u"ARRL-10-GHZ" && contest->period.isEmpty())
            << contest->names.front().toStdString();
}
