#include "ContestChoice.h"

#include <map>

namespace ravenquay {

ContestChoice::ContestChoice(const Contest* wanted, std::span<const Named> named)
    : contest_(wanted), noneNamed_(named.empty()) {
    if (wanted)
        return;
    if (named.empty()) {
        outcome_ = Outcome::NoContest;
        message_ = QStringLiteral("no record names its contest: give --contest");
        return;
    }
    if (named.size() > 1) {
        std::map<QString, const Named*> byKey;
        for (const Named& n : named)
            byKey.emplace(ContestTable::key(n.spelling), &n);
        for (const auto& [key, n] : byKey)
            contests_.append(QStringLiteral("%1 (%2)").arg(n->spelling).arg(n->records));
        outcome_ = Outcome::SeveralContests;
        message_ = QStringLiteral("the log holds several contests, choose one with --contest: %1")
                       .arg(contests_.join(QStringLiteral(", ")));
        return;
    }
    contest_ = named.front().contest;
    if (!contest_) {
        outcome_ = Outcome::Unknown;
        message_ =
            QStringLiteral("contest %1 is not in the contest table").arg(named.front().spelling);
    }
}

bool ContestChoice::takes(const Contest* named, bool namesNone) const noexcept {
    if (outcome_ != Outcome::Chosen)
        return false;
    return namesNone ? noneNamed_ : named == contest_;
}

const Contest* ContestChoice::named(const ContestTable& contests, QStringView name) {
    if (const Contest* c = contests.find(name))
        return c;
    const QString key = ContestTable::key(name);
    for (const Contest* c : contests.contests())
        if (!c->adifId.isEmpty() && ContestTable::key(c->adifId) == key)
            return c;
    return nullptr;
}

} // namespace ravenquay
