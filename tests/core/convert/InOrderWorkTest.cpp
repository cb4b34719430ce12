#include "InOrderWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

using ravenquay::InOrderWork;

namespace {

// A later task that finishes first still comes out after the one started
// before it; the limit counts tasks started and not yet taken.
TEST(InOrderWork, GivesResultsInTheOrderStartedWhateverOrderTheyFinish) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> secondDone;
    std::future<void> secondFinished = secondDone.get_future();

    InOrderWork<int> work(2);
    EXPECT_TRUE(work.isEmpty());
    work.start([opened] {
        // Bounded, so that a fault here ends the test rather than hanging it.
        return opened.wait_for(std::chrono::seconds(30)) == std::future_status::ready ? 1 : -1;
    });
    work.start([&secondDone] {
        secondDone.set_value();
        return 2;
    });
    EXPECT_FALSE(work.hasRoom());
    ASSERT_EQ(secondFinished.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the second task never ran while the first waited";
    gate.set_value();
    EXPECT_EQ(work.takeFirst(), 1);
    EXPECT_TRUE(work.hasRoom());
    EXPECT_EQ(work.takeFirst(), 2);
    EXPECT_TRUE(work.isEmpty());
}

TEST(InOrderWork, ATasksFailureComesOutWhenItsResultIsTaken) {
    InOrderWork<int> work(3);
    work.start([] { return 1; });
    work.start([]() -> int { throw std::runtime_error("block 2"); });
    work.start([] { return 3; });
    EXPECT_EQ(work.takeFirst(), 1);
    try {
        work.takeFirst();
        ADD_FAILURE() << "the second task's failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "block 2");
    }
    EXPECT_EQ(work.takeFirst(), 3);
}

} // namespace
