#include "HashBuckets.h"

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using ravenquay::HashBuckets;
using ravenquay::mixPair;

namespace {

struct Item {
    std::uint64_t a;
    std::uint32_t b;
    std::uint32_t order; // its place in the list
};

struct GoodHash {
    std::uint64_t operator()(const Item& item) const { return mixPair(item.a, item.b); }
};

// Every key in one bucket, and many keys on one slot chain.
struct PoorHash {
    std::uint64_t operator()(const Item& item) const { return item.a % 3; }
};

// For each item, 1 + the order of the earliest item with its key, 0 for the
// first of each key.
std::vector<size_t> expectedRepeats(const std::vector<Item>& items) {
    std::map<std::pair<std::uint64_t, std::uint32_t>, size_t> firsts;
    std::vector<size_t> out(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto [it, fresh] = firsts.try_emplace({items[i].a, items[i].b}, i);
        if (!fresh)
            out[i] = it->second + 1;
    }
    return out;
}

template <typename Hash> std::vector<size_t> foundRepeats(const std::vector<Item>& items,
                                                          size_t expected) {
    HashBuckets<Item, Hash> buckets(expected);
    for (const Item& item : items)
        buckets.add(item);
    EXPECT_EQ(buckets.size(), items.size());
    std::vector<size_t> found(items.size());
    buckets.forEachRepeat(
        [](const Item& x, const Item& y) { return x.a == y.a && x.b == y.b; },
        [&](auto at, auto first) {
            const Item& item = buckets.at(at);
            EXPECT_EQ(found[item.order], 0U) << "item " << item.order << " reported twice";
            found[item.order] = buckets.at(first).order + 1;
        });
    return found;
}

} // namespace

// Lists short and long (one bucket and thousands), keys few and many, one key
// on every item, more items than expected, and a hash that crowds every key
// into one bucket.
TEST(HashBuckets, FindsEachRepeatAndItsFirst) {
    std::mt19937_64 random(11);
    struct Case {
        size_t count;
        size_t expected;
        std::uint64_t keys;
        bool poorHash;
    };
    for (const Case c : {Case{0, 0, 1, false}, Case{1, 1, 1, false}, Case{2, 2, 1, false},
                         Case{500, 500, 50, false}, Case{200000, 400000, 150000, false},
                         Case{100000, 100000, 1, false}, Case{50000, 10, 20000, false},
                         Case{3000, 3000, 1000, true}}) {
        std::vector<Item> items;
        for (size_t i = 0; i < c.count; ++i)
            items.push_back({random() % c.keys, static_cast<std::uint32_t>(random() % 2),
                             static_cast<std::uint32_t>(i)});
        const std::vector<size_t> found = c.poorHash ? foundRepeats<PoorHash>(items, c.expected)
                                                     : foundRepeats<GoodHash>(items, c.expected);
        const std::vector<size_t> expected = expectedRepeats(items);
        for (size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i], expected[i])
                << c.count << " items, " << c.keys << " keys: item " << i;
    }
}
