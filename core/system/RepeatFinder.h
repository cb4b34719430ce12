#pragma once

#include "HugePages.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ravenquay {

// A 64-bit hash of two numbers, for findRepeats: its top bits choose a bucket,
// its low bits a slot. Pairs that differ in a only seldom collide (the mix is
// a bijection of 64 bits).
constexpr std::uint64_t mixPair(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t x = a + 0x9E3779B97F4A7C15ULL * (b + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Finds the items of a long list whose key an earlier item has: calls
// repeat(i, item, first, firstItem) for each items[i] whose key items[first]
// has, first being the earliest with that key (item and firstItem are copies
// of the two, at hand in the cache). The calls come in no particular order;
// items is left as it was. equal(a, b) says whether two items have one key;
// items with one key must have one hash. The items are trivially copyable,
// fewer than 2^32.
//
// A copy of the items is scattered into buckets of about a thousand by the
// top bits of hash(item), each bucket keeping the list's order; then each
// bucket, small enough to stay in the cache, is walked once with a table of
// the keys it holds. Sorting the list by its keys instead (a stable radix sort
// of 64-bit keys) makes six or seven passes over all of it, each missing the
// cache: in the check of the 1M-QSO log the two lists took 110 ms that way,
// 45 ms this way (two threads, a list each; medians of 3).
template <typename Vector, typename Hash, typename Equal, typename Repeat>
void findRepeats(const Vector& items, const Hash& hash, const Equal& equal,
                 const Repeat& repeat) {
    const size_t n = items.size();
    if (n < 2)
        return;
    const int bits = std::min(static_cast<int>(std::bit_width(n / 1024)), 12);
    const auto bucketOf = [&hash, bits](const auto& item) -> size_t {
        return bits == 0 ? 0 : static_cast<size_t>(hash(item) >> (64 - bits));
    };
    std::vector<size_t> starts((size_t{1} << bits) + 1);
    for (const auto& item : items)
        ++starts[bucketOf(item) + 1];
    for (size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    // The copy, bucket by bucket, and where each of its items was in the list:
    // fresh memory written once (zeroing it first cost a fifth of the time).
    using Item = typename Vector::value_type;
    static_assert(std::is_trivially_copyable_v<Item>);
    const HugePages::Buffer copy = HugePages::allocate(static_cast<qsizetype>(n * sizeof(Item)));
    auto* const scattered = reinterpret_cast<Item*>(copy.get());
    const HugePages::Buffer origins =
        HugePages::allocate(static_cast<qsizetype>(n * sizeof(std::uint32_t)));
    auto* const origin = reinterpret_cast<std::uint32_t*>(origins.get());
    {
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const size_t at = next[bucketOf(items[i])]++;
            scattered[at] = items[i];
            origin[at] = static_cast<std::uint32_t>(i);
        }
    }

    // Where in the bucket each key's first item is, + 1 (0: none yet); twice
    // as many slots as items, so that a probe seldom goes far.
    std::vector<std::uint32_t> table;
    for (size_t b = 0; b + 1 < starts.size(); ++b) {
        const size_t begin = starts[b];
        const size_t size = starts[b + 1] - begin;
        if (size < 2)
            continue;
        table.assign(std::bit_ceil(size * 2), 0);
        const size_t mask = table.size() - 1;
        for (size_t i = begin; i < begin + size; ++i) {
            for (size_t slot = static_cast<size_t>(hash(scattered[i])) & mask;;
                 slot = (slot + 1) & mask) {
                const std::uint32_t entry = table[slot];
                if (entry == 0) {
                    table[slot] = static_cast<std::uint32_t>(i - begin + 1);
                    break;
                }
                const size_t first = begin + entry - 1;
                if (equal(scattered[first], scattered[i])) {
                    repeat(size_t{origin[i]}, scattered[i], size_t{origin[first]},
                           scattered[first]);
                    break;
                }
            }
        }
    }
}

} // namespace ravenquay
