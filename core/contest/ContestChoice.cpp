// ContestChoice: the contest a log means, or why there is none.
#include "ContestChoice.h"

#include <map>

namespace ravenquay {

ContestChoice::ContestChoice(const Contest* wanted, std::span<const Named> named)
    : contest_(wanted), noneNamed_(named.empty()) {
    // A contest asked for settles it: outcome_ keeps its default Chosen, and the names in the
    // records are neither counted nor reported. noneNamed_ is set above for this case too, since
    // takes() still needs it.
    if (wanted)
        return;
    if (named.empty()) {
        outcome_ = Outcome::NoContest;
        message_ = QStringLiteral("no record names its contest: give --contest");
        return;
    }
    // Spellings of one row of the table (CQ-WW-CW, CQ-WW-CW-2024) are one contest.
    std::map<QString, Named> byKey;
    // The key first seen for each contest of the table. A later spelling with another key but the
    // same contest is filed under that first key, so the two don't count as several contests.
    std::map<const Contest*, QString> keyOf;
    for (const Named& n : named) {
        QString key = ContestTable::key(n.spelling);
        if (n.contest) {
            const auto [at, isNew] = keyOf.emplace(n.contest, key);
            if (!isNew)
                key = at->second;
        }
        const auto [at, isNew] = byKey.emplace(key, n);
        // The first spelling stays and only the counts add up: entries of 3 and 2 records become
        // one of 5.
        if (!isNew)
            at->second.records += n.records;
    }
    if (byKey.size() > 1) {
        for (const auto& [key, n] : byKey)
            contests_.append(QStringLiteral("%1 (%2)").arg(n.spelling).arg(n.records));
        outcome_ = Outcome::SeveralContests;
        message_ = QStringLiteral("the log holds several contests, choose one with --contest: %1")
                       .arg(contests_.join(QStringLiteral(", ")));
        return;
    }
    const Named& only = byKey.begin()->second;
    contest_ = only.contest;
    if (!contest_) {
        outcome_ = Outcome::Unknown;
        message_ = QStringLiteral("contest %1 is not in the contest table").arg(only.spelling);
    }
}

bool ContestChoice::takes(const Contest* named, bool namesNone) const noexcept {
    if (outcome_ != Outcome::Chosen)
        return false;
    // A record that names a contest the table lacks comes with named null but namesNone false. It
    // is refused, as contest_ is not null once Chosen.
    return namesNone ? noneNamed_ : named == contest_;
}

const Contest* ContestChoice::named(const ContestTable& contests, QStringView name) {
    if (const Contest* c = contests.find(name))
        return c;
    // Both sides go through key(), so an ADIF id matches in whatever spellings share a key.
    // Contests with an empty id are skipped, or a name with an empty key could match them.
    const QString key = ContestTable::key(name);
    for (const Contest* c : contests.contests())
        if (!c->adifId.isEmpty() && ContestTable::key(c->adifId) == key)
            return c;
    return nullptr;
}

} // namespace ravenquay
