// CabrilloRecordGroups: an ADIF log's records grouped by their CONTEST_ID, each group with the
// contest its records are of and what became of them.
#pragma once

#include "ContestTable.h"
#include "Text.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

namespace ravenquay {

// The records' groups, one a CONTEST_ID (by ContestTable::key), the first
// for the records without one; each knows the contest its records are of.
class CabrilloRecordGroups {
public:
    struct Group {
        QString spelling; // the first CONTEST_ID of this key, as written
        const Contest* contest = nullptr;
        qsizetype records = 0;
        QString call; // the first converted record's own call
        qsizetype callRecord = 0;
        qsizetype problems = 0;
        qsizetype listed = 0; // the problems named
        qsizetype lines = 0;
        qsizetype warnings = 0; // records written as logged
        qsizetype warningsListed = 0;

        // Whether its records are converted as they come: those of a contest
        // of the table, the one asked for when one was.
        bool converts(const Contest* wanted) const noexcept {
            return contest && (!wanted || contest == wanted);
        }
    };

    // wanted: the contest asked for, or null; both must outlive this.
    CabrilloRecordGroups(const ContestTable& contests, const Contest* wanted);

    Group& operator[](size_t g) { return groups_[g]; }
    const Group& operator[](size_t g) const { return groups_[g]; }
    size_t size() const noexcept { return groups_.size(); }

    // The group of a trimmed CONTEST_ID; 0 for an empty one. Inline: it runs for
    // every record.
    qsizetype groupOf(QStringView id) {
        if (id.isEmpty())
            return 0;
        // Mostly the record before's: compared in place, without a call.
        if (lastGroup_ > 0 && id.size() == lastId_.size() &&
            text::sameUnits(id.utf16(), reinterpret_cast<const char16_t*>(lastId_.utf16()),
                            id.size()))
            return lastGroup_;
        lastId_ = id.toString();
        lastGroup_ = groupOfKey(ContestTable::key(id), lastId_);
        return lastGroup_;
    }

private:
    // The group of key, made with spelling when there is none yet.
    qsizetype groupOfKey(const QString& key, const QString& spelling);
    // The table's contest of a CONTEST_ID, else the one asked for when it is
    // outside the table and of the same key, else one outside the table.
    const Contest* contestNamed(const QString& key, const QString& spelling);

    const ContestTable& contests_;
    const Contest* wanted_;
    std::vector<Group> groups_;
    QHash<QString, qsizetype> byKey_;
    QString lastId_;
    qsizetype lastGroup_ = 0;
    // The contests outside the table its records name; a deque keeps them in place.
    std::deque<Contest> outside_;
};

} // namespace ravenquay
