// MergePairing: a merge's QSO lines paired with a logbook's records.
#pragma once

#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

namespace ravenquay {

class WorkPool;

// The pairing of a merge's QSO lines with a logbook's records. A line and a
// record pair when their keys (a hash of the call, the band and the mode
// group) are equal, the QSOs are the same beyond the key (same()), and the
// record's time lies within kWindowSeconds of the line's minute. Pairs keep
// the order of time of both sides (a clock that is off is off for every
// QSO), as many as can be, then the nearest to the middle of the line's
// minute; each line and each record is paired at most once.
class MergePairing {
public:
    // Loggers' clocks drift a minute or two, and a PC's not set for weeks a
    // few; a station is worked again on one band and mode far later than
    // this, if ever, and then the order of time tells the two apart.
    static constexpr qint64 kWindowSeconds = 5 * 60;

    // What the pairing wants of a line or record. One that is not matchable
    // (no real time, call, band or mode group) pairs with nothing; a
    // matchable one's seconds lie in [0, 2^38), which the year 9999 keeps.
    struct Entry {
        quint64 key = 0;
        qint64 seconds = -1;
        bool matchable = false;
    };
    struct Sides {
        size_t lines = 0;
        size_t records = 0;
        std::function<Entry(size_t)> line;
        std::function<Entry(size_t)> record;
        // Whether line and record of equal keys are the same QSO: the key is
        // a hash. An equivalence across the sides: a line and a record that
        // are the same as one line or record are the same as each other.
        std::function<bool(qint32 line, qint32 record)> same;
    };

    // Pairs them on the cores of pool; sides are asked only while this is
    // made.
    MergePairing(const Sides& sides, const WorkPool& pool);

    // For each record, the line it pairs with (-1: none).
    std::vector<qint32>& matchedLine() noexcept { return matchedLine_; }
    // For each line, whether it pairs with a record.
    const std::vector<char>& lineTaken() const noexcept { return lineTaken_; }
    // The pairs.
    qsizetype matched() const noexcept { return matched_; }

private:
    struct Sorted;
    struct Pairing;
    // Keys are spread into 2^kBucketBits buckets by their top bits.
    static constexpr int kBucketBits = 12;
    static constexpr size_t kBuckets = size_t{1} << kBucketBits;
    // The matchable entries of one side, by bucket (starts: where each
    // bucket begins, and the end), on the cores of pool.
    static void spread(size_t count, const std::function<Entry(size_t)>& entry,
                       const WorkPool& pool, std::vector<Sorted>& sorted,
                       std::vector<size_t>& starts);
    void pairBuckets(std::span<const Sorted> lines, std::span<const Sorted> records,
                     Pairing& pairing);
    void pairInOrder(std::span<const Sorted> lines, std::span<const Sorted> records,
                     Pairing& pairing);
    void pairNearest(std::span<const Sorted> lines, std::span<const Sorted> records,
                     Pairing& pairing);
    bool allowed(const Sorted& line, const Sorted& record) const;
    void take(const Sorted& line, const Sorted& record, Pairing& pairing);
    void take(qint32 line, qint32 record, Pairing& pairing);

    const Sides& sides_;
    std::vector<qint32> matchedLine_;
    std::vector<char> lineTaken_;
    qsizetype matched_ = 0;
};

} // namespace ravenquay
