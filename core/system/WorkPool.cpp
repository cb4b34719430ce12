// WorkPool: the threads started, the next task taken in turn, the first failure rethrown.
#include "WorkPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace ravenquay {

namespace {

// The first exception of the tasks, kept for the caller.
class FirstFailure {
public:
    // Runs task(i); false when it threw.
    bool run(const std::function<void(size_t)>& task, size_t i) noexcept {
        try {
            task(i);
            return true;
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            return false;
        }
    }
    void rethrow() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};

// Starts up to wanted threads running work; fewer when the system cannot
// start more.
std::vector<std::thread> startThreads(size_t wanted, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(wanted);
        for (size_t t = 0; t < wanted; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return threads;
}

} // namespace

WorkPool::WorkPool(int threads) : threads_(std::max(threads, 1)) {}

int WorkPool::processors() {
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

void WorkPool::run(size_t count, const std::function<void(size_t)>& task) const {
    std::atomic<size_t> next{0};
    FirstFailure failure;
    const auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            if (!failure.run(task, i))
                next = count; // no further task starts
    };
    const size_t helpers = std::min(count, static_cast<size_t>(threads_));
    std::vector<std::thread> threads = startThreads(helpers > 0 ? helpers - 1 : 0, work);
    work();
    for (std::thread& t : threads)
        t.join();
    failure.rethrow();
}

bool WorkPool::runTogether(size_t count, const std::function<void(size_t)>& task) const {
    if (count > static_cast<size_t>(threads_))
        return false;
    // The helpers wait until every one of them is there.
    std::mutex mutex;
    std::condition_variable ready;
    bool go = false;
    bool cancelled = false;
    std::atomic<size_t> next{1};
    FirstFailure failure;
    const auto work = [&] {
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return go || cancelled; });
            if (cancelled)
                return;
        }
        (void)failure.run(task, next++);
    };
    std::vector<std::thread> threads = startThreads(count > 0 ? count - 1 : 0, work);
    const bool all = threads.size() + 1 >= count;
    {
        const std::lock_guard lock(mutex);
        (all ? go : cancelled) = true;
    }
    ready.notify_all();
    if (all && count > 0)
        (void)failure.run(task, 0);
    for (std::thread& t : threads)
        t.join();
    failure.rethrow();
    return all;
}

} // namespace ravenquay
