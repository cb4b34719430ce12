/*
 * Sorts random items with radixSort and with std::stable_sort and expects the same sequence from
 * both.
 */
#include "RadixSort.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using ravenquay::radixSort;

namespace {

// The order field is the item's starting position, which shows whether equal keys changed places.
struct Item {
    std::uint64_t key;
    std::uint32_t order;
};

} // namespace

// Keys of every width, many equal: the order of std::stable_sort, equal keys
// in their first order.
TEST(RadixSort, SortsStablyAsStableSortDoes) {
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    // Span 1 makes every key 0, so nothing may move. The last span takes random() whole, since a
    // remainder could never reach the largest key.
    for (const std::uint64_t span : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{2047},
                                     std::uint64_t{1} << 40, ~std::uint64_t{0}}) {
        std::vector<Item> items;
        for (std::uint32_t i = 0; i < 5000; ++i)
            items.push_back({span == ~std::uint64_t{0} ? random() : random() % span, i});
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
        std::vector<Item> scratch;
        radixSort(items, scratch, [](const Item& item) { return item.key; });
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].key, expected[i].key) << "span " << span << " at " << i;
            ASSERT_EQ(items[i].order, expected[i].order) << "span " << span << " at " << i;
        }
    }
}
