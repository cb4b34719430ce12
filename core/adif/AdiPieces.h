// AdiPieces: an ADI log cut at its record ends into pieces that readers read side by side.
#pragma once

#include "AdifRecordStream.h"

#include <QByteArrayView>

#include <vector>

namespace ravenquay {

// A big ADI log cut into pieces that readers on several threads read side by
// side. A cut is made just past an "<EOR>" (in any case), which may lie
// inside a field's value where the lengths allow it: a piece's reading says
// where it ended, and only when each piece began where the one before really
// ended did the pieces read as the whole log reads.
class AdiPieces {
public:
    // Where the pieces of body (an ADI text after its byte-order mark) start:
    // 0, then the first place past an "<EOR>" at or after each multiple of
    // pieceBytes, each once, where a tag follows. A single piece when
    // pieceBytes < 1.
    static std::vector<qsizetype> cut(QByteArrayView body, qsizetype pieceBytes);

    // Reads the piece of body from `from` into stream, UTF-8 values, to the
    // first record's end at or after until (AdiParser::stopAtRecordEnd), or
    // to the end of body. A piece after the first has no header: it starts
    // after a record. mapped: body lies at markLength in mapped, a mapped
    // file's bytes, whose pages the reading lets go behind it from `from` on
    // and brings in ahead of it up to until. Returns where the reading ended,
    // in body; throws Failure as AdiParser does (its record numbers count
    // from the piece's start).
    static qsizetype read(QByteArrayView body, qsizetype from, qsizetype until,
                          AdifRecordStream& stream, QByteArrayView mapped, qsizetype markLength);
};

} // namespace ravenquay
