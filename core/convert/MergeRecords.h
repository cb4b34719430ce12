// MergeRecords: the logbook side of a merge, its records read, keyed and placed.
#pragma once

#include "AdxRecordPlaces.h"
#include "MergeEntry.h"
#include "MergePlaces.h"
#include "MergeRecordPiece.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace ravenquay {

// The logbook side of a merge: each record of an ADI or ADX logbook as the
// entry it is matched by, the exchange fields it holds already, and the place
// where fields go into it. A big ADI logbook is read in pieces side by side,
// to the same records as one reading makes, or else by one reading.
class MergeRecords {
public:
    using Place = MergePlaces::Place;

    // Reads the records of logbook, which must outlive this object. Throws
    // Failure when it cannot be read (the reader's message) or cannot take
    // fields (UTF-16, an ADX file whose records cannot be placed). mapped:
    // the bytes are a mapped file's, whose pages the reading lets go behind
    // it and all of them at its end.
    void read(QByteArrayView logbook, bool mapped);

    // The pieces read() cuts an ADI logbook into, of about this many bytes
    // each whatever its size (tiny pieces show the cuts at work); 0, as
    // unless set: pieces for a logbook of some megabytes on, one for each
    // processor twice; -1: one reading always.
    void setPieceBytes(qsizetype bytes) noexcept { pieceBytes_ = bytes; }
    // Whether the last read() took the pieces' records, one reading's not
    // needed.
    bool readInPieces() const noexcept { return inPieces_; }

    const std::vector<MergeEntry>& entries() const noexcept { return records_.entries; }
    QByteArrayView texts() const noexcept { return records_.texts; }
    // The exchange fields record holds, as MergeFields keeps them.
    QByteArrayView held(size_t record) const noexcept { return records_.held(record); }
    // "record 17 (K1ABC 20250111 1806)", by its number in the logbook.
    QString named(size_t record) const;
    // Lets go all but the places: the writing needs no more.
    void dropEntries();

    bool adx() const noexcept { return adx_; }
    MergePlaces& places() noexcept { return records_.places; }

private:
    bool readPieces(QByteArrayView logbook, qsizetype markLength, bool mapped,
                    qsizetype pieceBytes);
    void placeAdx(const std::vector<AdxRecordPlaces::Place>& adxPlaces);

    bool adx_ = false;
    bool inPieces_ = false;
    qsizetype pieceBytes_ = 0;
    MergeRecordPiece records_;
};

} // namespace ravenquay
