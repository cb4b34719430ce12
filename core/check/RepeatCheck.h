// RepeatCheck: the rules across lines for QSOs with the same station.
#pragma once

#include "CheckBlock.h"
#include "CheckReport.h"
#include "HashBuckets.h"
#include "HugePages.h"
#include "SeenBands.h"
#include "ValuePacker.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace ravenquay {

// The duplicates (the same call, band and mode) and the stations logged with
// two different values of a kind a station keeps, once every QSO is in:
// found (in a big log on two threads, half of the buckets each) and reported
// in the order of the lines (and of the values on one line). Only the QSOs
// behind the texts the report keeps are looked up.
class RepeatCheck {
public:
    // logBytes, the log's size, sizes the list the QSOs go into. bands and
    // report must outlive the check.
    RepeatCheck(qint64 logBytes, SeenBands& bands, CheckReport& report);

    // The QSOs of block, in log order after those of the blocks before.
    void take(const CheckBlock& block);
    // The findings, once every line of the log's lineCount is taken.
    void finish(qint64 lineCount);

private:
    // A QSO as the duplicates and the two exchanges are found: its call,
    // band and mode, and one of its received values of a kind the station
    // keeps. A QSO with more such values adds an item for each further one,
    // without band and mode. Filed by call: a QSO's items, and all the items
    // of one call, share a bucket.
    struct Qso {
        quint64 call;
        quint64 value; // its code
        qint32 line;
        quint16 bandMode; // band index * 8 + mode index; kNoBandMode: none
        quint8 kind;      // the value's TokenKind; kNoKind: none
        quint8 slot;      // the value's place among the line's received values
    };
    static constexpr quint16 kNoBandMode = 0xFFFF;
    static constexpr quint8 kNoKind = 0xFF;
    static quint64 byCall(const Qso& q) { return mixPair(q.call, 0); }
    // A duplicate: the same call, band and mode.
    struct SameContact {
        static bool has(const Qso& q) { return q.bandMode != kNoBandMode; }
        static quint64 hash(const Qso& q) { return mixPair(q.call, q.bandMode); }
        static bool equal(const Qso& a, const Qso& b) {
            return a.call == b.call && a.bandMode == b.bandMode;
        }
    };
    // Two exchanges: the same call and kind of value.
    struct SameKind {
        static bool has(const Qso& q) { return q.kind != kNoKind; }
        static quint64 hash(const Qso& q) { return mixPair(q.call, q.kind); }
        static bool equal(const Qso& a, const Qso& b) {
            return a.call == b.call && a.kind == b.kind;
        }
    };
    using Place = HashBuckets<Qso>::Place;

    static constexpr quint8 kDuplicate = 1;
    static constexpr quint8 kOneTwo = 2;
    static constexpr quint8 kTwoCount = 0xFE;

    // The QSOs behind the findings of some lines: for a duplicate the item
    // and the first it repeats, for two exchanges each value on the line that
    // differs from its station's first, in the order of the line, with that
    // first.
    struct Resolved {
        QHash<size_t, std::pair<Place, Place>> dupes;
        QHash<size_t, std::vector<std::pair<Place, Place>>> twos;
    };

    // By line, a byte of what was found there. more: the lines with more
    // values than the byte counts, one entry for each more, in order.
    using LineMarks = std::vector<quint8, HugePages::Allocator<quint8>>;
    LineMarks markLines(qint64 lineCount, std::vector<size_t>& more);
    // One pass over the QSOs for the lines asked for.
    Resolved resolve(const std::vector<size_t>& dupeLines,
                     const std::vector<size_t>& twoLines) const;
    QString dupeText(const Resolved& r, size_t line) const;
    QString twoText(const Resolved& r, size_t line, size_t k) const;

    SeenBands& bands_;
    CheckReport& report_;
    std::vector<Qso, HugePages::Allocator<Qso>> qsos_;
    std::optional<HashBuckets<Qso>> buckets_; // the QSOs by call, once all are in
    ValuePacker calls_;
    ValuePacker values_;
};

} // namespace ravenquay
