/*
 * Runs findRepeats over random lists and compares its reports with those of a plain ordered map.
 * The callback stores each report in a vector that starts at zero, which also exposes an item
 * reported twice, and a copy of the list made beforehand shows whether the call changed it.
 */
#include "RepeatFinder.h"

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using ravenquay::findRepeats;
using ravenquay::mixPair;

namespace {

struct Item {
    std::uint64_t a;
    std::uint32_t b;
};

// For each item, 1 + the index of the earliest item with its key, 0 for the
// first of each key.
std::vector<size_t> expectedRepeats(const std::vector<Item>& items) {
    std::map<std::pair<std::uint64_t, std::uint32_t>, size_t> firsts;
    std::vector<size_t> out(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // try_emplace leaves an existing entry alone, so the map keeps the earliest index. Keys A,
        // B, A, A give 0, 0, 1, 1.
        const auto [it, fresh] = firsts.try_emplace({items[i].a, items[i].b}, i);
        if (!fresh)
            out[i] = it->second + 1;
    }
    return out;
}

} // namespace

// Lists short and long (one bucket and many), keys few and many, one key on
// every item, and a hash that puts every item in one bucket and slot chain.
TEST(RepeatFinder, FindsEachRepeatAndItsFirst) {
    std::mt19937_64 random(11);
    const auto good = [](const Item& item) { return mixPair(item.a, item.b); };
    // Yields three values at most and ignores b, so different keys often share a hash and only the
    // equality test can tell them apart.
    const auto poor = [](const Item& item) { return item.a % 3; };
    struct Case {
        size_t count;
        std::uint64_t keys;
        bool poorHash;
    };
    // With keys at 1, a is 0 throughout and b is 0 or 1, so 100000 items share at most two keys.
    for (const Case c : {Case{0, 1, false}, Case{1, 1, false}, Case{2, 1, false},
                         Case{500, 50, false}, Case{200000, 150000, false},
                         Case{100000, 1, false}, Case{3000, 1000, true}}) {
        std::vector<Item> items;
        for (size_t i = 0; i < c.count; ++i)
            items.push_back({random() % c.keys, static_cast<std::uint32_t>(random() % 2)});
        const std::vector<Item> before = items;
        std::vector<size_t> found(items.size());
        const auto repeat = [&](size_t i, const Item& item, size_t first, const Item& firstItem) {
            ASSERT_LT(i, found.size());
            EXPECT_EQ(item.a, before[i].a);
            EXPECT_EQ(firstItem.a, before[first].a);
            EXPECT_EQ(found[i], 0U) << "item " << i << " reported twice";
            // Stored plus one, so that a repeat of item 0 differs from no report.
            found[i] = first + 1;
        };
        const auto equal = [](const Item& x, const Item& y) { return x.a == y.a && x.b == y.b; };
        // The two lambdas have different types, so a conditional expression could not choose
        // between them.
        if (c.poorHash)
            findRepeats(items, poor, equal, repeat);
        else
            findRepeats(items, good, equal, repeat);
        const std::vector<size_t> expected = expectedRepeats(before);
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i], expected[i]) << c.count << " items, " << c.keys << " keys: item "
                                             << i;
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(items[i].a, before[i].a) << "the list was changed at " << i;
    }
}
