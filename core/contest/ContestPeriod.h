// ContestPeriod: when a contest runs, from the rules of the contest table's period column.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// When a contest runs, as the contest table writes it: one or more rules
// separated by ';', each giving the day, the UTC start and the length:
//
//   last full weekend of November, Sat 0000, 48h
//   first full weekend of January after the 1st, Sat 1800, 30h
//   second Sunday of January, 0900, 2h
//   July 1, 0000, 24h
//   weekly Wed, 1300, 1h
//   24h                      (no rule for the day: only the length)
//
// A full weekend is a Saturday and a Sunday of the month; its day names one
// from Friday to Monday around that Saturday. Ordinals run first to fifth,
// then last and next to last; "after the Nth" skips the days up to the Nth.
// Lengths are hours (48h) or minutes (90min). "*" or nothing: no period.
class ContestPeriod {
public:
    // Throws Failure naming what does not parse.
    static ContestPeriod parse(QStringView text);

    // A stretch of time: minutes since 1970-01-01 00:00 UTC, end excluded.
    struct Window {
        qint64 start = 0;
        qint64 end = 0;
    };

    // Whether any rule says when (a day or a weekly session), not only how long.
    bool hasDays() const noexcept;
    // The longest length of the rules; 0 when there is none.
    qint64 lengthMinutes() const noexcept;
    bool isEmpty() const noexcept { return rules_.empty(); }

    // Whether minute lies in a window of the period (of its year or the year
    // before, for a period that crosses the new year).
    bool contains(qint64 minute) const;
    // The window of the year minute falls in that lies nearest to it; an empty
    // window when the rules give no day.
    Window nearest(qint64 minute) const;

    // The windows of the rules that give days, in year; for a caller that
    // asks contains of many minutes of a year, with inWeeklySession.
    std::vector<Window> windowsOf(int year) const;
    // Whether minute lies in a session of a weekly rule.
    bool inWeeklySession(qint64 minute) const;

    // "2024-11-23 0000 to 2024-11-24 2359 UTC", the last minute named.
    static QString describe(const Window& window);
    // The minute a date and a time of day stand for.
    static qint64 minuteOf(int year, int month, int day, int hour, int minute);
    // The same for a Julian day and the minutes after its midnight.
    static qint64 minuteOfJulianDay(qint64 julianDay, int minutes);

private:
    enum class Kind { FullWeekend, Weekday, Date, Weekly, LengthOnly };
    struct Rule {
        Kind kind = Kind::LengthOnly;
        int ordinal = 0; // 1..5, -1 last, -2 next to last
        int month = 0;
        int weekday = 0; // 1 Monday .. 7 Sunday
        int day = 0;     // Date: the day; else the day the rule counts after
        int offset = 0;  // FullWeekend: days from the Saturday (Fri -1 .. Mon 2)
        int start = 0;   // minutes after midnight
        qint64 length = 0;
    };
    static Rule parseRule(QStringView text);
    // The day of "ORDINAL full weekend of MONTH" or "ORDINAL WEEKDAY of
    // MONTH", when's words, into rule; throws the Failure naming text.
    static void parseOrdinalDay(const QList<QStringView>& when, QStringView text, Rule& rule);
    // The rule's window in year; false when it has none there.
    static bool windowOf(const Rule& rule, int year, Window& window);

    std::vector<Rule> rules_;
};

} // namespace ravenquay
