// MergeWriter: the merged logbook's bytes, the logbook's own with each record's new fields.
#pragma once

#include "MergeRecords.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

namespace ravenquay {

class MergeLines;

// The merged logbook: the logbook's own bytes with the fields each matched
// record gains put in at its place, made again from its line (MergeLineFields)
// as they are written.
class MergeWriter {
public:
    // What goes into the logbook: before its byte at.
    struct Insertion {
        qsizetype at = 0;
        QByteArray bytes;
    };
    // For each record: its place, the fields it gains (a bit for each of
    // MergeFields), the line it matched (-1: none). logbook and lines must
    // outlive this. mapped: the logbook's pages are let go behind the
    // writing. threads: how many may make the output (a few at most).
    struct Plan {
        MergePlaces places;
        std::vector<quint32> addMask;
        std::vector<qint32> matchedLine;
    };
    MergeWriter() = default;
    MergeWriter(QByteArrayView logbook, bool mapped, bool adx, Plan plan, const MergeLines& lines,
                int threads);

    // As LogbookMerge::write.
    bool write(const std::function<bool(QByteArrayView)>& write) const;
    std::vector<Insertion> insertions() const;

private:
    struct Made;
    void appendInsertion(size_t record, QByteArrayView fields, QByteArray& out) const;
    void appendKnown(size_t record, QByteArrayView fields, Made& made, QByteArray& out) const;

    QByteArrayView logbook_;
    bool mapped_ = false;
    bool adx_ = false;
    Plan plan_;
    const MergeLines* lines_ = nullptr;
    int threads_ = 1;
};

} // namespace ravenquay
