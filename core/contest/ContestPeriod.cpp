// ContestPeriod: the period notation read, and its windows in a year.
#include "ContestPeriod.h"

#include "Failure.h"

#include <QDate>
#include <QList>

#include <algorithm>
#include <array>
#include <limits>

namespace ravenquay {

namespace {

constexpr qint64 kDay = 24 * 60;
constexpr qint64 kWeek = 7 * kDay;
// 1970-01-01 as a Julian day.
constexpr qint64 kEpochJulianDay = 2440588;

constexpr std::array<QStringView, 12> kMonths{u"january",   u"february", u"march",    u"april",
                                              u"may",       u"june",     u"july",     u"august",
                                              u"september", u"october",  u"november", u"december"};
constexpr std::array<QStringView, 7> kWeekdays{u"monday", u"tuesday",  u"wednesday", u"thursday",
                                               u"friday", u"saturday", u"sunday"};
constexpr std::array<QStringView, 5> kOrdinals{u"first", u"second", u"third", u"fourth", u"fifth"};

// A month by its name or its first three letters, 1..12; 0 for none.
int monthOf(QStringView word) {
    // Only the full name or exactly three letters match: "Sep" and "September" give 9, "Sept"
    // gives 0. The index plus one is the month number QDate expects.
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (word.compare(kMonths[i], Qt::CaseInsensitive) == 0 ||
            (word.size() == 3 && kMonths[i].startsWith(word, Qt::CaseInsensitive)))
            return static_cast<int>(i) + 1;
    return 0;
}

// A weekday by its name or its first three letters, 1 Monday .. 7 Sunday; 0 for none.
int weekdayOf(QStringView word) {
    for (size_t i = 0; i < kWeekdays.size(); ++i)
        if (word.compare(kWeekdays[i], Qt::CaseInsensitive) == 0 ||
            (word.size() == 3 && kWeekdays[i].startsWith(word, Qt::CaseInsensitive)))
            return static_cast<int>(i) + 1;
    return 0;
}

// HHMM as minutes after midnight; -1 for anything else.
int clockOf(QStringView word) {
    // The digits are checked one by one because toInt() also takes a sign: "+930" would otherwise
    // pass as 0930.
    if (word.size() != 4 ||
        !std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    const int hours = word.first(2).toInt();
    const int minutes = word.sliced(2).toInt();
    return hours < 24 && minutes < 60 ? hours * 60 + minutes : -1;
}

// "48h" or "90min" as minutes; -1 for anything else.
qint64 lengthOf(QStringView word) {
    // Without a known unit digits stays empty, toInt() fails and the result is -1, so a bare "48"
    // is refused.
    qint64 unit = 0;
    QStringView digits;
    if (word.endsWith(u"min", Qt::CaseInsensitive)) {
        unit = 1;
        digits = word.chopped(3);
    } else if (word.endsWith(u'h', Qt::CaseInsensitive)) {
        unit = 60;
        digits = word.chopped(1);
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    // The limit is on the number as written, before the unit: at most 8784, which as hours is
    // 527040 minutes, a leap year.
    return ok && value > 0 && value <= 24 * 366 ? value * unit : -1;
}

// "1st", "2nd", "13th" or "13": the day; 0 for none.
int dayOf(QStringView word) {
    // Whatever letters end the word are dropped without a look at them. The range check knows no
    // month, so "February 30" parses, and windowOf() finds no window for it.
    while (!word.isEmpty() && word.back().isLetter())
        word.chop(1);
    bool ok = false;
    const int day = word.toInt(&ok);
    return ok && day >= 1 && day <= 31 ? day : 0;
}

Failure fault(QStringView text, const char* what) {
    return Failure(QStringLiteral("period '%1': %2").arg(text, QLatin1StringView(what)));
}

} // namespace

qint64 ContestPeriod::minuteOf(int year, int month, int day, int hour, int minute) {
    return (QDate(year, month, day).toJulianDay() - kEpochJulianDay) * kDay + hour * 60 + minute;
}

void ContestPeriod::parseOrdinalDay(const QList<QStringView>& when, QStringView text, Rule& rule) {
    qsizetype next = 0;
    if (when.size() > 2 && when[0].compare(u"next", Qt::CaseInsensitive) == 0 &&
        when[1].compare(u"to", Qt::CaseInsensitive) == 0 &&
        when[2].compare(u"last", Qt::CaseInsensitive) == 0) {
        // Negative ordinals count from the end of the days found, which differ in number from
        // month to month. windowOf() turns them into an index.
        rule.ordinal = -2;
        next = 3;
    } else if (!when.isEmpty() && when[0].compare(u"last", Qt::CaseInsensitive) == 0) {
        rule.ordinal = -1;
        next = 1;
    } else if (!when.isEmpty()) {
        // A word that is no ordinal leaves rule.ordinal at 0, its default, which the check below
        // takes as the error. "next" without "to last" ends here too.
        for (size_t i = 0; i < kOrdinals.size(); ++i)
            if (when[0].compare(kOrdinals[i], Qt::CaseInsensitive) == 0)
                rule.ordinal = static_cast<int>(i) + 1;
        next = 1;
    }
    if (rule.ordinal == 0)
        throw fault(text, "no ordinal (first ... fifth, last, next to last)");
    const QList<QStringView> rest = when.mid(next);
    if (rest.size() == 4 && rest[0].compare(u"full", Qt::CaseInsensitive) == 0 &&
        rest[1].compare(u"weekend", Qt::CaseInsensitive) == 0 &&
        rest[2].compare(u"of", Qt::CaseInsensitive) == 0) {
        rule.kind = Kind::FullWeekend;
        rule.month = monthOf(rest[3]);
    } else if (rest.size() == 3 && rest[1].compare(u"of", Qt::CaseInsensitive) == 0) {
        rule.kind = Kind::Weekday;
        rule.weekday = weekdayOf(rest[0]);
        rule.month = monthOf(rest[2]);
        if (rule.weekday == 0)
            throw fault(text, "no weekday");
    } else {
        throw fault(text, "the day is no 'ORDINAL full weekend of MONTH', 'ORDINAL "
                          "WEEKDAY of MONTH', 'MONTH DAY' or 'weekly WEEKDAY'");
    }
    if (rule.month == 0)
        throw fault(text, "no month");
}

ContestPeriod::Rule ContestPeriod::parseRule(QStringView text) {
    const QList<QStringView> parts = text.split(u',');
    Rule rule;
    // The length is the last part in both forms, "24h" alone or WHEN, START, LENGTH, so it is read
    // before the parts are counted. With one part the rule keeps its default kind, LengthOnly.
    const qint64 length = lengthOf(parts.back().trimmed());
    if (length < 0)
        throw fault(text, "the length is no hours (48h) or minutes (90min)");
    rule.length = length;
    if (parts.size() == 1)
        return rule;
    if (parts.size() != 3)
        throw fault(text, "expected WHEN, START, LENGTH or LENGTH alone");

    QList<QStringView> when = parts[0].trimmed().split(u' ', Qt::SkipEmptyParts);
    // "... after the 1st" at the end.
    if (when.size() >= 3 && when[when.size() - 3].compare(u"after", Qt::CaseInsensitive) == 0 &&
        when[when.size() - 2].compare(u"the", Qt::CaseInsensitive) == 0) {
        rule.day = dayOf(when.back());
        if (rule.day == 0)
            throw fault(text, "'after the' wants a day of the month");
        // The three words go once the day is read, so that the forms below see the same words with
        // or without them.
        when.resize(when.size() - 3);
    }
    const QList<QStringView> start = parts[1].trimmed().split(u' ', Qt::SkipEmptyParts);
    // The time is the last word and a weekday may stand before it. clockOf() gives -1 for a bad
    // time, which is caught here before rule.start is used.
    if (start.isEmpty() || start.size() > 2 || (rule.start = clockOf(start.back())) < 0)
        throw fault(text, "the start is no UTC time (Sat 0000, 1800)");

    if (when.size() == 2 && when[0].compare(u"weekly", Qt::CaseInsensitive) == 0) {
        rule.kind = Kind::Weekly;
        rule.weekday = weekdayOf(when[1]);
    } else if (when.size() == 2 && monthOf(when[0]) > 0) {
        rule.kind = Kind::Date;
        rule.month = monthOf(when[0]);
        rule.day = dayOf(when[1]);
        if (rule.day == 0)
            throw fault(text, "no day of the month");
    } else {
        parseOrdinalDay(when, text, rule);
    }
    if (rule.kind == Kind::Weekly && rule.weekday == 0)
        throw fault(text, "no weekday");
    if (start.size() == 2) {
        const int day = weekdayOf(start[0]);
        if (rule.kind != Kind::FullWeekend || day == 0 || (day >= 2 && day <= 4))
            throw fault(text, "only a full weekend's start names its day (Fri, Sat, Sun, Mon)");
        // Days from the Saturday: Friday (5) gives -1, Saturday 0, Sunday (7) 1. Monday is 1 in
        // weekdayOf(), so the subtraction would give -5, the Monday before, and it needs its own
        // case.
        rule.offset = day == 1 ? 2 : day - 6;
    } else if (rule.kind == Kind::FullWeekend) {
        throw fault(text, "a full weekend's start names its day (Sat 0000)");
    }
    return rule;
}

ContestPeriod ContestPeriod::parse(QStringView text) {
    ContestPeriod period;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"*")
        return period;
    // Empty parts are kept, so a ';' at the end makes an empty rule, which fails for want of a
    // length. One bad rule fails the whole period.
    for (const QStringView rule : trimmed.split(u';'))
        period.rules_.push_back(parseRule(rule.trimmed()));
    return period;
}

bool ContestPeriod::hasDays() const noexcept {
    return std::any_of(rules_.begin(), rules_.end(),
                       [](const Rule& r) { return r.kind != Kind::LengthOnly; });
}

qint64 ContestPeriod::lengthMinutes() const noexcept {
    qint64 longest = 0;
    for (const Rule& r : rules_)
        longest = std::max(longest, r.length);
    return longest;
}

bool ContestPeriod::windowOf(const Rule& rule, int year, Window& window) {
    int day = 0;
    switch (rule.kind) {
    case Kind::LengthOnly:
    case Kind::Weekly:
        return false;
    case Kind::Date:
        // February 29 has a window in leap years only.
        if (!QDate(year, rule.month, rule.day).isValid())
            return false;
        day = rule.day;
        break;
    case Kind::FullWeekend:
    case Kind::Weekday: {
        // The days of the month that qualify, in order.
        const int weekday = rule.kind == Kind::FullWeekend ? 6 : rule.weekday;
        const QDate first(year, rule.month, 1);
        const int days = first.daysInMonth();
        // Five is enough: a weekday comes at most five times in a month of 31 days.
        std::array<int, 5> found{};
        int count = 0;
        // Starts at the first such weekday of the month. November 2024 begins on a Friday (5), so
        // for Saturday (6) d is 1 + 1 = 2, then 9, 16, 23 and 30.
        for (int d = 1 + (weekday - first.dayOfWeek() + 7) % 7; d <= days; d += 7) {
            // rule.day is 0 without "after the", and nothing is skipped. With "after the 1st",
            // January 2022, which began on a Saturday, has its first full weekend on the 8th.
            if (d <= rule.day)
                continue;
            // A Saturday on the last day has its Sunday in the next month. So November 30, 2024 is
            // left out and the last full weekend is the 23rd.
            if (rule.kind == Kind::FullWeekend && d + 1 > days)
                continue;
            found[static_cast<size_t>(count++)] = d;
        }
        // With four days found, first gives 0, last 4 - 1 = 3 and next to last 2. Fifth gives 4,
        // which is out of range: the rule has no window that year.
        const int index = rule.ordinal > 0 ? rule.ordinal - 1 : count + rule.ordinal;
        if (index < 0 || index >= count)
            return false;
        day = found[static_cast<size_t>(index)];
        break;
    }
    }
    // The offset is added in minutes, not to the day number, so a Friday start before a Saturday
    // the 1st falls in the month before without a special case.
    window.start = minuteOf(year, rule.month, day, 0, 0) + rule.offset * kDay + rule.start;
    window.end = window.start + rule.length;
    return true;
}

qint64 ContestPeriod::minuteOfJulianDay(qint64 julianDay, int minutes) {
    return (julianDay - kEpochJulianDay) * kDay + minutes;
}

std::vector<ContestPeriod::Window> ContestPeriod::windowsOf(int year) const {
    std::vector<Window> windows;
    // The windows come in the order of the rules, not of time. Rules without a window in year
    // leave no gap, so an index here is no index into rules_.
    for (const Rule& rule : rules_) {
        Window w;
        if (windowOf(rule, year, w))
            windows.push_back(w);
    }
    return windows;
}

bool ContestPeriod::inWeeklySession(qint64 minute) const {
    for (const Rule& rule : rules_) {
        if (rule.kind != Kind::Weekly)
            continue;
        // 1970-01-01 was a Thursday: the Monday before is three days back.
        const qint64 sinceMonday = ((minute - 4 * kDay) % kWeek + kWeek) % kWeek;
        const qint64 start = (rule.weekday - 1) * kDay + rule.start;
        // Taken modulo a week, so that a session running past Sunday midnight still holds its
        // Monday part. For Sunday 2300 and 2h, start is 10020; Monday 0030 is 30, and 30 - 10020 +
        // 10080 = 90, less than 120.
        const qint64 into = ((sinceMonday - start) % kWeek + kWeek) % kWeek;
        if (into < rule.length)
            return true;
    }
    return false;
}

bool ContestPeriod::contains(qint64 minute) const {
    if (inWeeklySession(minute))
        return true;
    const int year = QDate::fromJulianDay(minute / kDay + kEpochJulianDay).year();
    // A window belongs to the year its rule is worked out for: one from December 31, 1200, of 24h
    // is found in January only through the year before.
    for (const int y : {year, year - 1})
        for (const Window& w : windowsOf(y))
            if (minute >= w.start && minute < w.end)
                return true;
    return false;
}

ContestPeriod::Window ContestPeriod::nearest(qint64 minute) const {
    const int year = QDate::fromJulianDay(minute / kDay + kEpochJulianDay).year();
    Window best;
    // The first candidate beats this whatever its distance. After that only a smaller distance
    // replaces best, so on a tie the earlier rule stays. With no candidate best remains 0 to 0.
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const Rule& rule : rules_) {
        Window w;
        if (rule.kind == Kind::Weekly) {
            // The session of minute's week, or of the week before or after.
            const qint64 sinceMonday = ((minute - 4 * kDay) % kWeek + kWeek) % kWeek;
            const qint64 monday = minute - sinceMonday;
            // The neighbouring weeks count because the nearest session may lie across Monday
            // midnight: on Monday at 0100, a session of Sunday 1800, 1h, ended six hours ago,
            // while this week's is days ahead.
            for (const qint64 week : {-kWeek, qint64{0}, kWeek}) {
                const qint64 start = monday + week + (rule.weekday - 1) * kDay + rule.start;
                const Window session{start, start + rule.length};
                const qint64 distance =
                    minute < session.start ? session.start - minute : minute - session.end + 1;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = session;
                }
            }
            continue;
        }
        if (!windowOf(rule, year, w))
            continue;
        // Outside a window the distance is at least 1, on both sides: the minute before start and
        // the excluded end each give 1. Inside it is 0 or less, so a window that holds minute
        // beats those that don't; among several, the one with the most time left wins.
        const qint64 distance = minute < w.start ? w.start - minute : minute - w.end + 1;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = w;
        }
    }
    return best;
}

QString ContestPeriod::describe(const Window& window) {
    const auto at = [](qint64 minute) {
        const QDate date = QDate::fromJulianDay(minute / kDay + kEpochJulianDay);
        const qint64 clock = minute % kDay;
        return QStringLiteral("%1 %2%3")
            .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(clock / 60, 2, 10, QLatin1Char('0'))
            .arg(clock % 60, 2, 10, QLatin1Char('0'));
    };
    // The end is excluded, so one minute is taken off: 48h from the 23rd at 0000 end on the 25th
    // at 0000 and are shown as to the 24th, 2359.
    return QStringLiteral("%1 to %2 UTC").arg(at(window.start), at(window.end - 1));
}

} // namespace ravenquay
