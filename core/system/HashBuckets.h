#pragma once

#include "HugePages.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// A long list filed, as it is added, into buckets of about a thousand items
// by a hash of each item's key, so that the items whose key an earlier one
// has are found a bucket at a time: each bucket stays in the cache while its
// keys are looked up.
//
// In the check of the 1M-QSO log the duplicates and the two exchanges were
// found by a stable radix sort of each list by its 64-bit key (six or seven
// passes over all of it, each missing the cache), then by scattering a copy
// of each list into buckets; filing as they come needs no copy, and fresh
// memory is what costs most there (medians in CabrilloCheck.cpp).
//
// Hash(item) gives the hash of an item's key; items with one key must have
// one hash. Items are trivially copyable; fewer than 2^32 are added.
template <typename Item, typename Hash> class HashBuckets {
    static_assert(std::is_trivially_copyable_v<Item>);

public:
    // Where an item was filed; valid as long as the buckets are.
    using Place = std::uint32_t;

    // expected, about as many items as will be added (or more: buckets are
    // cheap), sets the number of buckets.
    explicit HashBuckets(size_t expected, Hash hash = Hash())
        : hash_(hash), bits_(std::min(static_cast<int>(std::bit_width(expected / 8192)), 12)),
          slabChunks_(std::clamp<size_t>(std::bit_ceil(std::max<size_t>(expected, 1)) / kChunk,
                                         1, kMaxSlabBytes / (kChunk * sizeof(Item)))),
          buckets_(size_t{1} << bits_) {}

    void add(const Item& item) {
        Bucket& bucket =
            buckets_[bits_ == 0 ? 0 : static_cast<size_t>(hash_(item) >> (64 - bits_))];
        if (bucket.next == bucket.end) {
            bucket.chunks.push_back(newChunk());
            bucket.next = chunks_.back();
            bucket.end = bucket.next + kChunk;
        }
        *bucket.next++ = item;
        ++size_;
    }

    size_t size() const { return size_; }

    const Item& at(Place place) const { return chunks_[place / kChunk][place % kChunk]; }

    // Calls repeat(place, first) for each item whose key the earlier item at
    // first has, first being the earliest added with that key; the calls come
    // a bucket at a time, in no order of the list. equal(a, b) says whether
    // two items have one key.
    template <typename Equal, typename Repeat>
    void forEachRepeat(const Equal& equal, const Repeat& repeat) const {
        // The place + 1 of each key's first item in the bucket, 0 for none;
        // twice as many slots as items, so that a probe seldom goes far.
        std::vector<Place> table;
        for (const Bucket& bucket : buckets_) {
            const size_t inLast = kChunk - static_cast<size_t>(bucket.end - bucket.next);
            const size_t count =
                bucket.chunks.empty() ? 0 : (bucket.chunks.size() - 1) * kChunk + inLast;
            if (count < 2)
                continue;
            table.assign(std::bit_ceil(count * 2), 0);
            const size_t mask = table.size() - 1;
            for (size_t c = 0; c < bucket.chunks.size(); ++c) {
                const size_t end = c + 1 == bucket.chunks.size() ? inLast : kChunk;
                const Item* const chunk = chunks_[bucket.chunks[c]];
                for (size_t i = 0; i < end; ++i) {
                    const Place place = static_cast<Place>(bucket.chunks[c] * kChunk + i);
                    const Item& item = chunk[i];
                    for (size_t slot = static_cast<size_t>(hash_(item)) & mask;;
                         slot = (slot + 1) & mask) {
                        const Place entry = table[slot];
                        if (entry == 0) {
                            table[slot] = place + 1;
                            break;
                        }
                        if (equal(at(entry - 1), item)) {
                            repeat(place, entry - 1);
                            break;
                        }
                    }
                }
            }
        }
    }

private:
    // Items a chunk: a bucket's items lie in a few chunks, and the last chunks
    // of all buckets, partly filled, waste little.
    static constexpr size_t kChunk = 128;
    // Memory is taken a slab at a time: for a small list, one that holds it;
    // for a long one, slabs as big as the smallest that huge pages back.
    static constexpr size_t kMaxSlabBytes = HugePages::kMinimumBytes;

    struct Bucket {
        Item* next = nullptr; // where its next item goes, in its last chunk
        Item* end = nullptr;  // the end of that chunk
        std::vector<Place> chunks; // the numbers of its chunks, in order
    };

    Place newChunk() {
        if (chunks_.size() % slabChunks_ == 0)
            slabs_.push_back(HugePages::allocate(
                static_cast<qsizetype>(slabChunks_ * kChunk * sizeof(Item))));
        auto* const slab = reinterpret_cast<Item*>(slabs_.back().get());
        chunks_.push_back(slab + (chunks_.size() % slabChunks_) * kChunk);
        return static_cast<Place>(chunks_.size() - 1);
    }

    Hash hash_;
    int bits_;
    size_t slabChunks_;
    std::vector<Bucket> buckets_;
    std::vector<Item*> chunks_;
    std::vector<HugePages::Buffer> slabs_;
    size_t size_ = 0;
};

} // namespace ravenquay
