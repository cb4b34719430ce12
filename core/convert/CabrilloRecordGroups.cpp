// CabrilloRecordGroups: a group made for each CONTEST_ID key, and the contest it names.
#include "CabrilloRecordGroups.h"

#include "ContestChoice.h"

#include <utility>

namespace ravenquay {

CabrilloRecordGroups::CabrilloRecordGroups(const ContestTable& contests, const Contest* wanted)
    : contests_(contests), wanted_(wanted) {
    // The group of records without CONTEST_ID.
    groups_.push_back({});
    // Group 0 has no entry in byKey_, as groupOf() returns 0 for an empty id without a lookup.
    // When no contest was asked for, its contest is null and converts() is false.
    groups_[0].contest = wanted;
}

// "cq ww cw" and "CQ-WW-CW" have the same key and share a group, which keeps the spelling that
// came first.
qsizetype CabrilloRecordGroups::groupOfKey(const QString& key, const QString& spelling) {
    auto found = byKey_.constFind(key);
    if (found == byKey_.constEnd()) {
        Group group;
        group.spelling = spelling;
        group.contest = contestNamed(key, spelling);
        groups_.push_back(std::move(group));
        found = byKey_.insert(key, static_cast<qsizetype>(groups_.size() - 1));
    }
    return *found;
}

const Contest* CabrilloRecordGroups::contestNamed(const QString& key, const QString& spelling) {
    if (const Contest* c = ContestChoice::named(contests_, spelling))
        return c;
    // The asked-for object itself is returned, not an equal one, because converts() compares
    // pointers.
    if (wanted_ && wanted_->outsideTable() && ContestTable::key(wanted_->names.front()) == key)
        return wanted_;
    return &outside_.emplace_back(ContestTable::outside(spelling));
}

} // namespace ravenquay
