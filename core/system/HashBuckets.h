// mixPair, HashBuckets: a hash of two numbers and the buckets it chooses.
#pragma once

#include "HugePages.h"
#include "WorkPool.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace ravenquay {

// A 64-bit hash of two numbers for HashBuckets: its top bits choose a bucket,
// its low bits a slot. Pairs that differ in a only seldom collide (the mix is
// a bijection of 64 bits).
constexpr std::uint64_t mixPair(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t x = a + 0x9E3779B97F4A7C15ULL * (b + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A copy of a long list with its items in buckets of some thousands by a
// hash, each bucket in the list's order, so that the items whose key an
// earlier one has are found a bucket at a time: each bucket stays in the cache
// while its keys are looked up. Items of one key must have one hash; one list
// may serve several keys that share what the hash reads.
//
// In the check of the 1M-QSO log (medians of 5, one machine, interleaved)
// the duplicates and the two exchanges took 110 ms, 102 MB, when each list
// was sorted by a stable radix sort of its 64-bit key (six or seven passes
// over all of it, each missing the cache). Filing the QSOs into buckets as
// they came cost 60 ms more on the log's one ordered thread (each write to
// another bucket misses the cache); written in order and filed here, on every
// core, at the end, finding them takes about 30 ms, and the check 60 MB.
//
// Items are trivially copyable, fewer than 2^32.
template <typename Item> class HashBuckets {
    static_assert(std::is_trivially_copyable_v<Item>);

public:
    // Where an item is in the buckets.
    using Place = std::uint32_t;

    // Files a copy of items by hash(item) on the pool's threads.
    template <typename Hash>
    HashBuckets(std::span<const Item> items, const Hash& hash, const WorkPool& pool)
        : items_(HugePages::allocate(static_cast<qsizetype>(items.size() * sizeof(Item)))) {
        const int bits = std::min(static_cast<int>(std::bit_width(items.size() / 4096)), 12);
        const size_t buckets = size_t{1} << bits;
        const auto bucketOf = [&hash, bits](const Item& item) -> size_t {
            return bits == 0 ? 0 : static_cast<size_t>(hash(item) >> (64 - bits));
        };
        // Each thread files a stretch of the list; a bucket holds the first
        // stretch's items, then the second's, and so on.
        const size_t parts = std::max<size_t>(
            1, std::min<size_t>(static_cast<size_t>(pool.threads()), items.size() / 65536 + 1));
        const auto stretch = [&items, parts](size_t part) {
            return items.subspan(items.size() * part / parts,
                                 items.size() * (part + 1) / parts - items.size() * part / parts);
        };
        std::vector<std::vector<size_t>> next(parts, std::vector<size_t>(buckets));
        pool.run(parts, [&](size_t part) {
            for (const Item& item : stretch(part))
                ++next[part][bucketOf(item)];
        });
        starts_.resize(buckets + 1);
        size_t at = 0;
        for (size_t b = 0; b < buckets; ++b) {
            starts_[b] = at;
            for (size_t part = 0; part < parts; ++part) {
                const size_t count = next[part][b];
                next[part][b] = at;
                at += count;
            }
        }
        starts_[buckets] = at;
        Item* const out = data();
        pool.run(parts, [&](size_t part) {
            std::vector<size_t>& to = next[part];
            for (const Item& item : stretch(part))
                out[to[bucketOf(item)]++] = item;
        });
    }

    size_t size() const { return starts_.back(); }

    const Item& at(Place place) const { return data()[place]; }

    // Calls repeat(place, first) for each item that has a key
    // (Key::has(item)) which the earlier item at first has, first being the
    // earliest in the list with that key; the calls come a bucket at a time,
    // in no order of the list. Key::hash(item) hashes the key and
    // Key::equal(a, b) compares two; items with one key must have one hash for
    // the filing. Only the buckets of part `part` of `parts` are walked, so
    // that the parts can go on several threads: all items with one filing
    // hash are in one part.
    template <typename Key, typename Repeat>
    void forEachRepeat(const Repeat& repeat, size_t part = 0, size_t parts = 1) const {
        // The place + 1 of each key's first item in the bucket, 0 for none;
        // twice as many slots as items, so that a probe seldom goes far.
        std::vector<Place> table;
        const size_t buckets = starts_.size() - 1;
        const Item* const items = data();
        for (size_t b = buckets * part / parts; b < buckets * (part + 1) / parts; ++b) {
            const size_t begin = starts_[b];
            const size_t end = starts_[b + 1];
            if (end - begin < 2)
                continue;
            table.assign(std::bit_ceil((end - begin) * 2), 0);
            const size_t mask = table.size() - 1;
            for (size_t i = begin; i < end; ++i) {
                const Item& item = items[i];
                if (!Key::has(item))
                    continue;
                for (size_t slot = static_cast<size_t>(Key::hash(item)) & mask;;
                     slot = (slot + 1) & mask) {
                    const Place entry = table[slot];
                    if (entry == 0) {
                        table[slot] = static_cast<Place>(i + 1);
                        break;
                    }
                    if (Key::equal(items[entry - 1], item)) {
                        repeat(static_cast<Place>(i), entry - 1);
                        break;
                    }
                }
            }
        }
    }

    // The place of the earliest item in the list with the key of the one at
    // place (Key as for forEachRepeat).
    template <typename Key> Place firstWithKey(Place place) const {
        const Item* const items = data();
        const auto bucket = std::upper_bound(starts_.begin(), starts_.end(), size_t{place}) - 1;
        for (size_t i = *bucket; i < place; ++i)
            if (Key::has(items[i]) && Key::equal(items[i], items[place]))
                return static_cast<Place>(i);
        return place;
    }

private:
    Item* data() const { return reinterpret_cast<Item*>(items_.get()); }

    HugePages::Buffer items_;
    std::vector<size_t> starts_; // where each bucket begins, and the end
};

} // namespace ravenquay
