// The pairing of a merge's lines with a logbook's records: by key into
// buckets, sorted and paired on every core.
#include "MergePairing.h"

#include "WorkPool.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace ravenquay {

// A line or record in the order of matching, in 16 bytes, ordered as one
// 128-bit number: the key but for its top kTaskBits (the same for all the
// buckets one task pairs), the seconds (below 2^38 up to the year 9999,
// MergeValues::secondsOf) and the index.
struct MergePairing::Sorted {
    static constexpr int kTaskBits = 6;
    quint64 high;
    quint64 low;
    // Left unset: a side's entries are made room for, then each is set by
    // the chunk that spreads it, on its own core.
    Sorted() noexcept {} // NOLINT(cppcoreguidelines-pro-type-member-init)
    Sorted(quint64 h, quint64 l) noexcept : high(h), low(l) {}
    static Sorted of(quint64 key, qint64 seconds, qint32 index) noexcept {
        Q_ASSERT(seconds >= 0 && seconds < qint64{1} << 38 && index >= 0);
        const auto s = static_cast<quint64>(seconds);
        return {key << kTaskBits | s >> 32, (s & 0xFFFFFFFFu) << 32 | static_cast<quint32>(index)};
    }
    quint64 key() const noexcept { return high >> kTaskBits; }
    qint64 seconds() const noexcept {
        return static_cast<qint64>((high & ((quint64{1} << kTaskBits) - 1)) << 32 | low >> 32);
    }
    qint32 index() const noexcept { return static_cast<qint32>(low & 0xFFFFFFFFu); }
    bool operator<(const Sorted& o) const noexcept {
        return high != o.high ? high < o.high : low < o.low;
    }
    // For a line: whether a record lies within the window of its minute,
    // and how far it is from the middle of that minute.
    bool near(const Sorted& record) const noexcept {
        return record.seconds() >= seconds() - kWindowSeconds &&
               record.seconds() < seconds() + 60 + kWindowSeconds;
    }
    qint64 distance(const Sorted& record) const noexcept {
        return std::abs(record.seconds() - (seconds() + 30));
    }
};

// What one task of the pairing writes: the lines it takes, its count, and
// its table of pairs in order.
struct MergePairing::Pairing {
    std::vector<char>& lineTaken;
    qsizetype& matched;
    std::vector<std::pair<qint32, qint64>> best;
    std::vector<char> lineSame; // as the first line of a key, and its record
    std::vector<char> recordSame;
    // The keys of one line and one record near in time: checked in the
    // order of the lines, not of the keys.
    std::vector<std::pair<qint32, qint32>> single;
};

// Pairs the lines and records of each key, in the window, as many as can be
// in the order of time, then the nearest: a clock a few minutes off and two
// QSOs a few minutes apart both come out right.
MergePairing::MergePairing(const Sides& sides, const WorkPool& pool) : sides_(sides) {
    // Keys are hashes: spread by their top bits into buckets, each bucket
    // sorted on its own, on every core.
    std::vector<Sorted> lines;
    std::vector<Sorted> records;
    std::vector<size_t> lineStarts;
    std::vector<size_t> recordStarts;
    spread(sides.lines, sides.line, pool, lines, lineStarts);
    spread(sides.records, sides.record, pool, records, recordStarts);
    constexpr size_t kBucketsATask = size_t{1} << Sorted::kTaskBits;
    pool.run(2 * kBuckets / kBucketsATask, [&](size_t task) {
        const bool isLine = task < kBuckets / kBucketsATask;
        std::vector<Sorted>& sorted = isLine ? lines : records;
        const std::vector<size_t>& starts = isLine ? lineStarts : recordStarts;
        const size_t first = (task % (kBuckets / kBucketsATask)) * kBucketsATask;
        for (size_t b = first; b < first + kBucketsATask; ++b)
            std::sort(sorted.begin() + static_cast<qptrdiff>(starts[b]),
                      sorted.begin() + static_cast<qptrdiff>(starts[b + 1]));
    });
    matchedLine_.assign(sides.records, -1);
    lineTaken_.assign(sides.lines, 0);
    // Keys of different buckets never match: the buckets are paired on
    // every core, each task writing only the entries of its own lines and
    // records.
    constexpr size_t kTasks = kBuckets / kBucketsATask;
    std::array<qsizetype, kTasks> matched{};
    pool.run(kTasks, [&](size_t task) {
        const size_t firstBucket = task * kBucketsATask;
        const size_t endBucket = firstBucket + kBucketsATask;
        Pairing pairing{lineTaken_, matched[task], {}, {}, {}, {}};
        pairBuckets(std::span<const Sorted>(lines.data() + lineStarts[firstBucket],
                                            lineStarts[endBucket] - lineStarts[firstBucket]),
                    std::span<const Sorted>(records.data() + recordStarts[firstBucket],
                                            recordStarts[endBucket] - recordStarts[firstBucket]),
                    pairing);
    });
    for (const qsizetype m : matched)
        matched_ += m;
}

// Each chunk counts its entries of each bucket, then puts them in its own
// room of the bucket, after those of the chunks before it: a bucket holds
// its entries in the order of their index, as though spread by one thread.
void MergePairing::spread(size_t count, const std::function<Entry(size_t)>& entry,
                          const WorkPool& pool, std::vector<Sorted>& sorted,
                          std::vector<size_t>& starts) {
    constexpr size_t kEntriesAChunk = size_t{1} << 16;
    const size_t chunks = std::max<size_t>(1, (count + kEntriesAChunk - 1) / kEntriesAChunk);
    const auto bucketOf = [](quint64 key) {
        return static_cast<size_t>(key >> (64 - kBucketBits));
    };
    // For each chunk and bucket, its count, then where its entries go.
    std::vector<size_t> next(chunks * kBuckets, 0);
    pool.run(chunks, [&](size_t c) {
        size_t* counts = next.data() + c * kBuckets;
        for (size_t i = c * kEntriesAChunk; i < std::min(count, (c + 1) * kEntriesAChunk); ++i)
            if (const Entry e = entry(i); e.matchable)
                ++counts[bucketOf(e.key)];
    });
    starts.assign(kBuckets + 1, 0);
    size_t at = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        starts[b] = at;
        for (size_t c = 0; c < chunks; ++c)
            at += std::exchange(next[c * kBuckets + b], at);
    }
    starts[kBuckets] = at;
    sorted.resize(at);
    pool.run(chunks, [&](size_t c) {
        size_t* places = next.data() + c * kBuckets;
        for (size_t i = c * kEntriesAChunk; i < std::min(count, (c + 1) * kEntriesAChunk); ++i)
            if (const Entry e = entry(i); e.matchable)
                sorted[places[bucketOf(e.key)]++] =
                    Sorted::of(e.key, e.seconds, static_cast<qint32>(i));
    });
}

bool MergePairing::allowed(const Sorted& line, const Sorted& record) const {
    if (!line.near(record))
        return false;
    return sides_.same(line.index(), record.index());
}

void MergePairing::take(const Sorted& line, const Sorted& record, Pairing& pairing) {
    take(line.index(), record.index(), pairing);
}

void MergePairing::take(qint32 line, qint32 record, Pairing& pairing) {
    pairing.lineTaken[static_cast<size_t>(line)] = 1;
    matchedLine_[static_cast<size_t>(record)] = line;
    ++pairing.matched;
}

void MergePairing::pairBuckets(std::span<const Sorted> lines, std::span<const Sorted> records,
                               Pairing& pairing) {
    // One key at a time: its lines and records, each in time order.
    size_t r = 0;
    for (size_t a = 0; a < lines.size();) {
        const quint64 key = lines[a].key();
        size_t b = a;
        while (b < lines.size() && lines[b].key() == key)
            ++b;
        while (r < records.size() && records[r].key() < key)
            ++r;
        size_t d = r;
        while (d < records.size() && records[d].key() == key)
            ++d;
        const std::span<const Sorted> ls(lines.data() + a, b - a);
        const std::span<const Sorted> rs(records.data() + r, d - r);
        a = b;
        r = d;
        if (rs.empty())
            continue;
        if (ls.size() == 1 && rs.size() == 1) {
            if (ls[0].near(rs[0]))
                pairing.single.emplace_back(ls[0].index(), rs[0].index());
            continue;
        }
        // QSOs with one station on one band and mode come in the same order
        // in both files, whatever the clocks: the matches keep that order,
        // as many as can be, then the nearest. A key of countless QSOs (a
        // logbook of one call) takes the pairs nearest in time first.
        constexpr size_t kMaxCells = size_t{1} << 16;
        if ((ls.size() + 1) * (rs.size() + 1) <= kMaxCells)
            pairInOrder(ls, rs, pairing);
        else
            pairNearest(ls, rs, pairing);
    }
    // Most keys are of one line and one record. Whether they are the same
    // QSO is asked in the order of the lines, which is nearly that of the
    // records: the entries and texts compared then lie near each other,
    // not all over both sides.
    std::sort(pairing.single.begin(), pairing.single.end());
    for (const auto& [line, record] : pairing.single)
        if (sides_.same(line, record))
            take(line, record, pairing);
    pairing.single.clear();
}

// The most pairs that keep the order of time of both, of those the nearest
// in sum: a table of the best for each first i lines and j records.
void MergePairing::pairInOrder(std::span<const Sorted> ls, std::span<const Sorted> rs,
                               Pairing& pairing) {
    const size_t n = ls.size();
    const size_t m = rs.size();
    // Being the same QSO is being equal in call, band and mode group: the
    // lines and records the same as the first line (nearly all of a key,
    // whose hash rarely joins two) are the same as each other and as no
    // other, known from n + m comparisons in place of one a cell.
    std::vector<char>& lineSame = pairing.lineSame;
    std::vector<char>& recordSame = pairing.recordSame;
    lineSame.assign(n, 0);
    recordSame.assign(m, 0);
    size_t pivot = m;
    for (size_t j = 0; j < m; ++j)
        if ((recordSame[j] = sides_.same(ls[0].index(), rs[j].index())) && pivot == m)
            pivot = j;
    for (size_t i = 0; pivot < m && i < n; ++i)
        lineSame[i] = i == 0 || sides_.same(ls[i].index(), rs[pivot].index());
    const auto allowedAt = [&](size_t i, size_t j) {
        if (!ls[i].near(rs[j]))
            return false;
        if (lineSame[i] || recordSame[j])
            return lineSame[i] && recordSame[j];
        return sides_.same(ls[i].index(), rs[j].index());
    };
    std::vector<std::pair<qint32, qint64>>& best = pairing.best; // matches and their distance
    best.assign((n + 1) * (m + 1), {0, 0});
    const auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
    const auto better = [](std::pair<qint32, qint64> x, std::pair<qint32, qint64> y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
    };
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            std::pair<qint32, qint64> v = best[at(i - 1, j)];
            if (better(best[at(i, j - 1)], v))
                v = best[at(i, j - 1)];
            if (allowedAt(i - 1, j - 1)) {
                const std::pair<qint32, qint64> p = {best[at(i - 1, j - 1)].first + 1,
                                                     best[at(i - 1, j - 1)].second +
                                                         ls[i - 1].distance(rs[j - 1])};
                if (better(p, v))
                    v = p;
            }
            best[at(i, j)] = v;
        }
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        if (best[at(i, j)] == best[at(i - 1, j)]) {
            --i;
        } else if (best[at(i, j)] == best[at(i, j - 1)]) {
            --j;
        } else {
            take(ls[i - 1], rs[j - 1], pairing);
            --i;
            --j;
        }
    }
}

// Of countless QSOs of one key, the pairs nearest in time first, each line
// offered its nearest few records.
void MergePairing::pairNearest(std::span<const Sorted> ls, std::span<const Sorted> rs,
                               Pairing& pairing) {
    struct Pair {
        qint64 distance;
        const Sorted* line;
        const Sorted* record;
    };
    std::vector<Pair> pairs;
    // Each line's candidates, the nearest few: outward from the middle of
    // its minute, the nearer side first.
    constexpr int kMaxCandidates = 8;
    const size_t m = rs.size();
    size_t middle = 0;
    for (const Sorted& line : ls) {
        while (middle < m && rs[middle].seconds() < line.seconds() + 30)
            ++middle;
        size_t left = middle;
        size_t right = middle;
        int taken = 0;
        while (taken < kMaxCandidates) {
            const bool canLeft = left > 0 && line.near(rs[left - 1]);
            const bool canRight = right < m && line.near(rs[right]);
            if (!canLeft && !canRight)
                break;
            const bool goLeft =
                canLeft && (!canRight || line.distance(rs[left - 1]) <= line.distance(rs[right]));
            const size_t k = goLeft ? --left : right++;
            if (allowed(line, rs[k])) {
                pairs.push_back({line.distance(rs[k]), &line, &rs[k]});
                ++taken;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return x.distance != y.distance             ? x.distance < y.distance
               : x.line->index() != y.line->index() ? x.line->index() < y.line->index()
                                                    : x.record->index() < y.record->index();
    });
    for (const Pair& p : pairs)
        if (!pairing.lineTaken[static_cast<size_t>(p.line->index())] &&
            matchedLine_[static_cast<size_t>(p.record->index())] < 0)
            take(*p.line, *p.record, pairing);
}

} // namespace ravenquay
