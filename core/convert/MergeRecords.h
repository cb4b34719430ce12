// MergeRecords: the logbook side of a merge, its records read, keyed and placed.
#pragma once

#include "AdxRecordPlaces.h"
#include "MergeEntry.h"
#include "MergePlaces.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace ravenquay {

class AdifRecordStream;

// The logbook side of a merge: each record of an ADI or ADX logbook as the
// entry it is matched by, the exchange fields it holds already, and the place
// where fields go into it.
class MergeRecords {
public:
    using Place = MergePlaces::Place;

    // Reads the records of logbook, which must outlive this object. Throws
    // Failure when it cannot be read (the reader's message) or cannot take
    // fields (UTF-16, an ADX file whose records cannot be placed). mapped:
    // the bytes are a mapped file's, whose pages the reading lets go behind
    // it and all of them at its end.
    void read(QByteArrayView logbook, bool mapped);

    const std::vector<MergeEntry>& entries() const noexcept { return entries_; }
    QByteArrayView texts() const noexcept { return texts_; }
    // The exchange fields record holds, as MergeFields keeps them.
    QByteArrayView held(size_t record) const noexcept;
    // "record 17 (K1ABC 20250111 1806)", by its number in the logbook.
    QString named(size_t record) const;
    // Lets go all but the places: the writing needs no more.
    void dropEntries();

    bool adx() const noexcept { return adx_; }
    MergePlaces& places() noexcept { return places_; }

private:
    void hold(const AdifRecordStream& stream);
    void placeAdx(const std::vector<AdxRecordPlaces::Place>& adxPlaces);

    bool adx_ = false;
    std::vector<MergeEntry> entries_;
    QByteArray texts_;
    MergePlaces places_;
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
    // Records whose number is not their place in the file counted from 1.
    std::vector<std::pair<size_t, qsizetype>> numbers_;
};

} // namespace ravenquay
