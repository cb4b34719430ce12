// WorkPool: tasks run on up to a number of threads, the caller's own among them.
#pragma once

#include <cstddef>
#include <functional>

namespace ravenquay {

// Runs a number of tasks on up to a number of threads, the caller's own among
// them: each thread takes the next task not yet started when done with one, so
// that a thread slowed by other work holds the rest up by one task at most.
//
// One failure policy for all parallel work: the first exception a task throws
// (std::bad_alloc included) is kept, no further task starts, the tasks already
// running finish, and run() rethrows that exception on the caller's thread.
// A thread that cannot be started leaves its tasks to the others.
//
// A WorkPool holds no thread between runs; one may be shared by threads that
// each call run().
class WorkPool {
public:
    // threads < 1 counts as 1.
    explicit WorkPool(int threads);

    // One thread for each processor, at least one.
    static int processors();

    int threads() const noexcept { return threads_; }

    // Calls task(i) once for each i in [0, count), in increasing order of
    // start, and returns once every started task has returned. Tasks may run
    // one after the other: a task may wait for one started before it (which
    // is then running or done), never for one started after it.
    void run(size_t count, const std::function<void(size_t)>& task) const;
    // The same for tasks that wait for one another (a pipeline): each on a
    // thread of its own, all at once, or none when the pool has fewer
    // threads or the system cannot start them; returns whether they ran.
    bool runTogether(size_t count, const std::function<void(size_t)>& task) const;

private:
    int threads_;
};

} // namespace ravenquay
