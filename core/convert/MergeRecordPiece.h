// MergeRecordPiece: records of a logbook, all or a piece of them, as the merge keeps them.
#pragma once

#include "AdifRecordStream.h"
#include "MergeEntry.h"
#include "MergePlaces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <utility>
#include <vector>

namespace ravenquay {

// The records of a logbook, all of them or a piece read beside the others,
// as the merge keeps them: the entry each is matched by, the exchange fields
// it holds and (ADI) the place where fields go into it. Fed by an
// AdifRecordStream over wanted().
class MergeRecordPiece final : public AdifRecordStream::Consumer {
public:
    // logbook, which must outlive this object, whose reading's positions
    // count from offset (past a byte-order mark, at the piece); adx: its records are placed apart.
    // reserve: bytes of the logbook this piece may read, room made for as many records (memory the
    // records never reach is never touched).
    MergeRecordPiece(QByteArrayView logbook, qsizetype offset, bool adx, qsizetype reserve);
    // No records, of no logbook.
    MergeRecordPiece() = default;

    // The fields a record is read for, by the numbers the reading uses.
    static std::vector<QStringView> wanted();

    // Throws Failure naming the record by its number in the stream.
    void record(const AdifRecordStream& stream) override;

    // Takes next, the piece read on from where this one ends, as though one
    // reading had read both: its runs joined to this one's last where they
    // hold the same. False, nothing taken, when the offsets would pass 32
    // bits: the whole reading then names the record that takes them there.
    bool append(MergeRecordPiece&& next);

    // The exchange fields of record, as MergeFields keeps them.
    QByteArrayView held(size_t record) const noexcept;

    std::vector<MergeEntry> entries;
    QByteArray texts;
    MergePlaces places;
    // Records whose number is not their place counted from 1.
    std::vector<std::pair<size_t, qsizetype>> numbers;

private:
    void hold(const AdifRecordStream& stream);

    QByteArrayView logbook_;
    qsizetype offset_ = 0;
    bool adx_ = false;
    // The exchange fields records hold, in runs of records that hold the
    // same (a logbook's records often repeat MY_NAME and the like): run k
    // covers the records from its first to the next run's first, and holds
    // the bytes of held_ from its own to the next run's.
    struct Run {
        quint32 first = 0;
        quint32 from = 0;
    };
    QByteArray held_;
    std::vector<Run> runs_;
};

} // namespace ravenquay
