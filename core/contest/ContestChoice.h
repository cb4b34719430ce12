// ContestChoice: which contest a log means, from what is asked and what its records name.
#pragma once

#include "ContestTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace ravenquay {

// Which contest an ADIF log is made a Cabrillo log of: the one asked for,
// else the only one its records name. Pure: it looks at the contests the
// records name, never at the records.
class ContestChoice {
public:
    // A contest as the records name it: its first spelling (CONTEST_ID as
    // written), the table's contest of that name (null when the table has
    // none) and how many records name it.
    struct Named {
        QString spelling;
        const Contest* contest = nullptr;
        qsizetype records = 0;
    };

    enum class Outcome {
        Chosen,
        NoContest,       // no record names a contest and none was asked for
        SeveralContests, // the records name several and none was asked for
        Unknown,         // the only contest named is not in the table
    };

    // wanted: the contest asked for, or null. named: one entry per contest
    // the records name (by ContestTable::key), in any order.
    ContestChoice(const Contest* wanted, std::span<const Named> named);

    Outcome outcome() const noexcept { return outcome_; }
    // Once Chosen: the contest.
    const Contest* contest() const noexcept { return contest_; }
    // Unless Chosen: what is wrong, in the converter's words.
    const QString& message() const noexcept { return message_; }
    // For SeveralContests: each contest named with its number of records,
    // "CQ-WW-CW (3)", in the order of their keys.
    const QStringList& contests() const noexcept { return contests_; }

    // Whether records naming contest (null: naming none) are of the log: the
    // chosen contest's, or every record when no record names one.
    bool takes(const Contest* named, bool namesNone) const noexcept;

    // The contest that name (a Cabrillo name or an ADIF Contest_ID) names.
    static const Contest* named(const ContestTable& contests, QStringView name);

private:
    Outcome outcome_ = Outcome::Chosen;
    const Contest* contest_ = nullptr;
    bool noneNamed_ = false;
    QString message_;
    QStringList contests_;
};

} // namespace ravenquay
