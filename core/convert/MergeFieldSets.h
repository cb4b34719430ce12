// MergeFieldSets: the distinct exchange field sets of a merge's lines, each kept once.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <vector>

namespace ravenquay {

// The distinct exchange field sets (MergeFields' form) of a merge's lines,
// each kept once and numbered. Most contests' exchanges repeat from QSO to
// QSO (the report, the zone, the contest), so that a million lines have a few
// hundred sets: a line's fields are then had from its number instead of
// converting its line again. A log whose exchange is new on every line (a
// serial number) fills the room given and the rest of its lines go without.
class MergeFieldSets {
public:
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    // Sets are kept while they take at most mostBytes, their upkeep counted.
    explicit MergeFieldSets(qsizetype mostBytes) : mostBytes_(mostBytes) {}

    // The number of fields, kept when new and there is room; kNone when not.
    quint32 add(QByteArrayView fields);
    // Whether a set was turned away for want of room: the sets after it
    // are likely new too, and not worth looking up.
    bool full() const noexcept { return full_; }
    // The set of a number add() gave.
    QByteArrayView at(quint32 set) const noexcept { return sets_[set]; }
    quint32 count() const noexcept { return static_cast<quint32>(sets_.size()); }

private:
    qsizetype mostBytes_;
    qsizetype bytes_ = 0;
    bool full_ = false;
    std::vector<QByteArray> sets_;
    QHash<QByteArray, quint32> numbers_;
};

} // namespace ravenquay
