#include "WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ravenquay::WorkPool;

namespace {

// Every task runs once, on up to the pool's threads, the caller's among them.
TEST(WorkPool, RunsEveryTaskOnceOnUpToItsThreads) {
    for (const int threads : {1, 2, 5}) {
        std::vector<std::atomic<int>> runs(40);
        std::mutex m;
        std::set<std::thread::id> seen;
        WorkPool(threads).run(runs.size(), [&](size_t i) {
            ++runs[i];
            const std::lock_guard lock(m);
            seen.insert(std::this_thread::get_id());
        });
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1) << threads << " threads";
        EXPECT_LE(seen.size(), static_cast<size_t>(threads));
    }
    // No task, no call; a pool of no threads is one of one.
    WorkPool(0).run(0, [](size_t) { FAIL() << "called"; });
    EXPECT_EQ(WorkPool(0).threads(), 1);
}

// The first failure, out of memory included, is rethrown on the caller's
// thread once the running tasks are done; no task starts after it.
TEST(WorkPool, RethrowsTheFirstFailureOnceTheOthersStop) {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    const auto task = [&](size_t i) {
        ++started;
        if (i == 3)
            throw std::bad_alloc();
        volatile int work = 0;
        for (int k = 0; k < 10000; ++k)
            work = work + k;
        ++finished;
    };
    EXPECT_THROW(WorkPool(1).run(1000, task), std::bad_alloc);
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(finished.load(), 3);

    started = 0;
    finished = 0;
    EXPECT_THROW(WorkPool(2).run(1000, task), std::bad_alloc);
    // Every task started has finished, but the failing one.
    EXPECT_EQ(finished.load(), started.load() - 1);

    // A failure on another thread reaches the caller's.
    const std::thread::id caller = std::this_thread::get_id();
    try {
        WorkPool(2).runTogether(2, [&](size_t) {
            if (std::this_thread::get_id() != caller)
                throw std::runtime_error("elsewhere");
        });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "elsewhere");
    }
}

// Tasks that wait for one another run all at once, or none runs.
TEST(WorkPool, RunsAPipelineTogetherOrNotAtAll) {
    std::mutex m;
    std::condition_variable changed;
    int arrived = 0;
    const auto meet = [&](size_t) {
        std::unique_lock lock(m);
        ++arrived;
        changed.notify_all();
        // Each waits for the others: one after the other, none would return.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return arrived >= 3; }))
            << arrived << " of 3 tasks there";
    };
    EXPECT_TRUE(WorkPool(3).runTogether(3, meet));
    EXPECT_EQ(arrived, 3);
    arrived = 0;
    EXPECT_FALSE(WorkPool(2).runTogether(3, meet));
    EXPECT_EQ(arrived, 0);
    EXPECT_THROW(WorkPool(2).runTogether(2,
                                         [](size_t i) {
                                             if (i == 1)
                                                 throw std::bad_alloc();
                                         }),
                 std::bad_alloc);
}

} // namespace
