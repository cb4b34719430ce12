#include "HashBuckets.h"

#include "WorkPool.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using ravenquay::HashBuckets;
using ravenquay::mixPair;
using ravenquay::WorkPool;

namespace {

struct Item {
    std::uint64_t a;
    std::uint32_t b;     // 2: no key
    std::uint32_t order; // its place in the list
};

std::uint64_t goodHash(const Item& item) {
    return mixPair(item.a, 0);
}

// Every key in one bucket, and many keys on one slot chain.
std::uint64_t poorHash(const Item& item) {
    return item.a % 3;
}

struct Key {
    static bool has(const Item& item) { return item.b != 2; }
    static std::uint64_t hash(const Item& item) { return mixPair(item.a, item.b); }
    static bool equal(const Item& x, const Item& y) { return x.a == y.a && x.b == y.b; }
};

// For each item, 1 + the order of the earliest item with its key, 0 for the
// first of each key and for items without one.
std::vector<size_t> expectedRepeats(const std::vector<Item>& items) {
    std::map<std::pair<std::uint64_t, std::uint32_t>, size_t> firsts;
    std::vector<size_t> out(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!Key::has(items[i]))
            continue;
        const auto [it, fresh] = firsts.try_emplace({items[i].a, items[i].b}, i);
        if (!fresh)
            out[i] = it->second + 1;
    }
    return out;
}

template <typename Hash>
std::vector<size_t> foundRepeats(const std::vector<Item>& items, const Hash& hash, int threads) {
    const WorkPool pool(threads);
    const HashBuckets<Item> buckets(std::span<const Item>(items), hash, pool);
    EXPECT_EQ(buckets.size(), items.size());
    std::vector<size_t> found(items.size());
    std::mutex mutex;
    pool.run(2, [&](size_t part) {
        buckets.forEachRepeat<Key>(
            [&](auto at, auto first) {
                const std::lock_guard lock(mutex);
                const Item& item = buckets.at(at);
                EXPECT_EQ(found[item.order], 0U) << "item " << item.order << " reported twice";
                found[item.order] = buckets.at(first).order + 1;
            },
            part, 2);
    });
    return found;
}

} // namespace

// Lists short and long (one bucket and hundreds, filed by one thread and by
// two), keys few and many, one key on every item, items without a key, and a
// hash that crowds every key into one bucket; the buckets walked in two parts.
TEST(HashBuckets, FindsEachRepeatAndItsFirst) {
    std::mt19937_64 random(11);
    struct Case {
        size_t count;
        std::uint64_t keys;
        int threads;
        bool poorHash;
    };
    for (const Case c :
         {Case{0, 1, 1, false}, Case{1, 1, 1, false}, Case{2, 1, 2, false}, Case{500, 50, 2, false},
          Case{300000, 150000, 2, false}, Case{300000, 150000, 1, false}, Case{100000, 1, 2, false},
          Case{3000, 1000, 2, true}}) {
        std::vector<Item> items;
        for (size_t i = 0; i < c.count; ++i)
            items.push_back({random() % c.keys, static_cast<std::uint32_t>(random() % 3),
                             static_cast<std::uint32_t>(i)});
        const std::vector<size_t> found = c.poorHash ? foundRepeats(items, poorHash, c.threads)
                                                     : foundRepeats(items, goodHash, c.threads);
        const std::vector<size_t> expected = expectedRepeats(items);
        for (size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i], expected[i]) << c.count << " items, " << c.keys << " keys, "
                                             << c.threads << " threads: item " << i;
    }
}
