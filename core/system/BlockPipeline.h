// BlockPipeline: a log in blocks on a pool's threads, the result in log order.
#pragma once

#include "WorkPool.h"

#include <QScopeGuard>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace ravenquay {

// A log in blocks on a pool's threads, the result in log order: each pool
// task reads the next block in its turn, works on it beside the others, and
// hands it over in its turn. No thread waits for a whole round, only for its
// turn, and at most one block per thread is held. Tasks start in order, so
// the one a task waits for is running or done.
//
// One failure policy: the first exception of read, work or take comes out of
// run() on the caller's thread, in its block's turn to be handed over, and
// the blocks after it are neither worked on nor handed over.
class BlockPipeline {
public:
    // read(block, i) fills block i, a fresh Block, and says whether it got
    // one (false: the log has ended); work(block) works on it, on any thread,
    // several at once; take(block) receives the blocks read, in order, and
    // returns false to stop. read and take are called one at a time, under
    // one lock, so they may share state with each other.
    template <typename Block, typename Read, typename Work, typename Take>
    static void run(const WorkPool& pool, const Read& read, const Work& work, const Take& take) {
        std::mutex mutex;
        std::condition_variable turn;
        size_t read_ = 0;  // blocks read (or skipped) so far, in order
        size_t taken = 0;  // blocks handed over (or skipped) so far, in order
        bool more = true;  // the log has more to read
        bool stop = false; // a block failed, or take said stop
        const auto task = [&](size_t i) {
            Block block;
            bool skipped = false;
            std::exception_ptr failure;
            {
                std::unique_lock lock(mutex);
                turn.wait(lock, [&] { return read_ == i; });
                const auto next = qScopeGuard([&] {
                    ++read_;
                    turn.notify_all();
                });
                skipped = !more || stop;
                if (!skipped) {
                    try {
                        more = read(block, i);
                        skipped = !more;
                    } catch (...) {
                        failure = std::current_exception();
                        stop = true;
                    }
                }
            }
            if (!skipped && !failure) {
                try {
                    work(block);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            std::unique_lock lock(mutex);
            turn.wait(lock, [&] { return taken == i; });
            const auto next = qScopeGuard([&] {
                ++taken;
                turn.notify_all();
            });
            if (failure) {
                stop = true;
                std::rethrow_exception(failure);
            }
            if (skipped || stop)
                return;
            try {
                if (!take(block))
                    stop = true;
            } catch (...) {
                stop = true;
                throw;
            }
        };
        // The number of blocks is known only at the end: tasks go in rounds,
        // those past the end doing nothing.
        constexpr size_t kRound = 64;
        for (size_t first = 0; more && !stop; first += kRound)
            pool.run(kRound, [&](size_t i) { task(first + i); });
    }
};

} // namespace ravenquay
