#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <utility>

namespace ravenquay {

// Runs tasks side by side and gives their results back in the order the tasks
// were started. The block conversion's only way of running work in parallel:
// how the tasks run (today a thread each) is decided here and nowhere else.
//
// A task's exception comes out of takeFirst() for that task. Tasks not yet
// taken are waited for when the object goes, whatever else happened, so that
// nothing they use is gone while they run.
template <typename Result> class InOrderWork {
public:
    // At most limit tasks started and not yet taken.
    explicit InOrderWork(std::size_t limit) : limit_(limit) {}
    InOrderWork(const InOrderWork&) = delete;
    InOrderWork& operator=(const InOrderWork&) = delete;
    ~InOrderWork() { waitAll(); }

    bool hasRoom() const noexcept { return running_.size() < limit_; }
    bool isEmpty() const noexcept { return running_.empty(); }

    void start(std::function<Result()> task) {
        running_.push_back(std::async(std::launch::async, std::move(task)));
    }

    // The result of the oldest task not yet taken, once it is done.
    Result takeFirst() {
        std::future<Result> first = std::move(running_.front());
        running_.pop_front();
        return first.get();
    }

    // Waits for every task not yet taken; their results go unused.
    void waitAll() noexcept {
        for (std::future<Result>& task : running_)
            if (task.valid())
                task.wait();
        running_.clear();
    }

private:
    std::size_t limit_;
    std::deque<std::future<Result>> running_;
};

} // namespace ravenquay
