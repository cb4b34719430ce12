// MergeLineBlock: a stretch of a log's lines converted on a thread of its own and keyed.
#pragma once

#include "ConversionState.h"
#include "LineList.h"
#include "MergeEntry.h"
#include "MergeFieldSets.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <vector>

namespace ravenquay {

class ContestTable;
class ModeTable;

// A stretch of a log's lines, converted to ADIF 3 on a thread of its own:
// for each QSO line its entry and where its fields are found again. A block
// of a log read in blocks finds its lines again in the log's bytes, from a
// line's first byte to its LF, when every line of the block ends at an LF (a
// CR only before one) and no NUL ends the text early; otherwise it keeps the
// converted fields.
class MergeLineBlock {
public:
    // What a block converts its lines by.
    struct Source {
        const LineList* lines; // the log held as lines, or null
        const TextEncoding& encoding;
        const ConversionState& state;
        const ModeTable& modes;
        const ContestTable& contests;
        bool foundAgain; // a log read in blocks: whether its bytes can be had again
    };
    // Where a QSO line is found again.
    struct Where {
        quint32 number = 0; // the line's in its block (lines of every kind), or its log
        quint32 at = 0;     // its byte in the block, or its place among the kept fields
        quint32 fields = 0; // MergeLineFields::Matched::fields
        quint32 set = MergeFieldSets::kNone; // its fields' number in sets
    };
    // The room for a block's field sets: a few hundred.
    static constexpr qsizetype kSetBytes = qsizetype{64} << 10;

    // Converts the lines [from, to) of source.lines, or the lines of bytes;
    // bytes stay, for the caller to free or to fill again. Stops at the
    // first line that fails, saying why in failure.
    void convert(const Source& source);

    size_t log = 0;
    qsizetype from = 0; // lines [from, to) of the log's LineList
    qsizetype to = 0;
    QByteArray bytes; // or whole lines of a log read in blocks
    qint64 sourceOffset = 0;
    bool endedText = false; // a NUL in bytes ended the text
    qsizetype lines = 0;    // lines of every kind
    std::vector<MergeEntry> entries;
    std::vector<Where> wheres;
    QByteArray texts;
    QByteArray fields;              // when it keeps them (MergeFields)
    MergeFieldSets sets{kSetBytes}; // otherwise, the distinct ones
    std::vector<qsizetype> fieldEnds;
    QString failure;           // why the line failureLine (in the block) fails
    qsizetype failureLine = 0; // 0: none
    std::exception_ptr error;

private:
    void convertLines(const Source& source, bool keep);
};

} // namespace ravenquay
