// CheckReport: the rules a log check can find, its findings, and their sums.
#pragma once

#include "LogScore.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ravenquay {

// What a log check can find, each of one severity: an error (the robot refuses
// the log) or a warning (the log is taken, its QSOs may be lost).
enum class CheckRule {
    // Header errors.
    NoStartOfLog,
    NoCallsign,
    BadCallsign,
    NoContest,
    UnlistedValue,
    BadClaimedScore,
    NoEndOfLog,
    // Header warnings.
    UnlistedValueWarning,
    LinesBeforeStart,
    NoLocation,
    NoTransmitter,
    UnknownTag,
    UnknownContest,
    OtherContestName,
    Cabrillo2,
    NoEmail,
    NoOperators,
    TooManyLines,
    LineTooLong,
    ClaimedScoreOff,
    // QSO line errors.
    QsoShape,
    SentValue,
    QsoMode,
    QsoDate,
    QsoTime,
    QsoFrequency,
    NothingInPeriod,
    // QSO line warnings.
    OutOfPeriod,
    LongerThanContest,
    ReceivedValue,
    ModeNotAllowed,
    BandNotAllowed,
    OutOfOrder,
    Duplicate,
    SentCall,
    SentChanges,
    SerialNotIncreasing,
    TwoExchanges,
};
inline constexpr int kCheckRules = static_cast<int>(CheckRule::TwoExchanges) + 1;

// One finding, at a line of the log (from 1).
struct CheckFinding {
    qint64 line = 0;
    bool error = false;
    QString text;
    CheckRule rule = CheckRule::NoStartOfLog;
};

// The findings of a log check. Findings of one rule on many lines are summed
// up: the first kShown are kept with their text, the rest counted, and one
// more finding at the first of those says how many and on which lines they
// start, as the conversion's warnings do.
class CheckReport {
public:
    static constexpr int kShown = 3;
    static constexpr int kLinesNamed = 5;

    static constexpr bool isError(CheckRule rule) noexcept {
        return (rule >= CheckRule::NoStartOfLog && rule <= CheckRule::NoEndOfLog) ||
               (rule >= CheckRule::QsoShape && rule <= CheckRule::NothingInPeriod);
    }
    // What the findings of rule are about, for the sum: "QSOs outside the
    // contest period".
    static QString summary(CheckRule rule);

    // Adds a finding of rule at line; text() makes its text, called only when
    // the finding is kept.
    template <typename Text> void add(CheckRule rule, qint64 line, const Text& text) {
        Tally& t = tallies_[static_cast<size_t>(rule)];
        ++t.count;
        if (t.count <= kShown)
            kept_.push_back({line, isError(rule), text(), rule});
        else if (t.count - kShown <= kLinesNamed)
            t.later[static_cast<size_t>(t.count - kShown - 1)] = line;
        ++(isError(rule) ? errors_ : warnings_);
    }
    // The same with the text at hand.
    void add(CheckRule rule, qint64 line, QString text) {
        add(rule, line, [&text] { return std::move(text); });
    }

    // Every finding kept and the sums, errors first, each kind in line order.
    std::vector<CheckFinding> findings() const;
    // The same in line order alone; on one line, errors first, then in the
    // order of CheckRule (whichever order the checks ran in).
    std::vector<CheckFinding> findingsInLineOrder() const;

    // Adds the findings of later, a report of the lines after this one's, as
    // if they had been added here one by one; the QSOs are counted in too.
    void append(const CheckReport& later);

    qint64 errors() const noexcept { return errors_; }
    qint64 warnings() const noexcept { return warnings_; }
    qint64 count(CheckRule rule) const noexcept {
        return tallies_[static_cast<size_t>(rule)].count;
    }
    qint64 qsos = 0;
    // The log's score as counted here (LogScorer); none where it has none.
    std::optional<qint64> score;
    // Takes a log's score for the summary line, where it has one; a
    // CLAIMED-SCORE more than 2 % off it is a warning at its line.
    void addScore(const LogScore& logScore);

    // "LOG: 2 errors, 5 warnings, 1234 QSOs", then ", claimed score 2649600"
    // where the log has a score.
    QString summaryLine(const QString& log) const;
    // Whether the check found nothing: the log passes.
    bool passed() const noexcept { return errors_ == 0 && warnings_ == 0; }
    // The verdict on a log that passed, said in so many words:
    // "No errors, no warnings: 460 QSOs checked", then ", claimed score 2649600"
    // where the log has a score.
    QString verdict() const;

private:
    struct Tally {
        qint64 count = 0;
        std::array<qint64, kLinesNamed> later{};
    };
    std::vector<CheckFinding> kept_;
    std::array<Tally, kCheckRules> tallies_{};
    qint64 errors_ = 0;
    qint64 warnings_ = 0;
};

} // namespace ravenquay
