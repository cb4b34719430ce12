// QsoLineStore: the lines kept in big buffers, sorted by time, the call put in as they are
// written.
#include "QsoLineStore.h"

#include "Failure.h"
#include "WorkPool.h"

#include <QByteArray>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace ravenquay {

void QsoLineStore::reserve(qsizetype lines) {
    const auto n = static_cast<size_t>(std::max<qsizetype>(lines, 0));
    places_.reserve(n);
    order_.reserve(n);
}

char* QsoLineStore::room(qsizetype bytes) {
    const qsizetype need = bytes + 2;
    if (buffers_.empty() || buffers_.back().size + need > buffers_.back().capacity) {
        // Lines are written once where they stay: a full buffer is never moved.
        constexpr qsizetype kBuffer = qsizetype{8} << 20;
        const qsizetype capacity = std::max(kBuffer, need);
        buffers_.push_back({HugePages::allocate(capacity), 0, capacity});
    }
    Buffer& b = buffers_.back();
    return b.bytes.get() + b.size;
}

void QsoLineStore::add(qsizetype length, qint64 timeKey, qint32 group, bool withCall) {
    if (places_.size() > kPlaceMask)
        throw Failure(QStringLiteral("more than %1 QSO lines").arg(kPlaceMask + 1));
    Buffer& b = buffers_.back();
    char* const line = b.bytes.get() + b.size;
    line[length] = '\r';
    line[length + 1] = '\n';
    qint32 callAt = -1;
    if (withCall) {
        const void* mark = std::memchr(line, kCallMark, static_cast<size_t>(length));
        callAt = mark ? static_cast<qint32>(static_cast<const char*>(mark) - line) : -1;
    }
    order_.push_back(static_cast<quint64>(timeKey) << kPlaceBits | places_.size());
    places_.push_back({b.size, static_cast<qint32>(length), callAt,
                       static_cast<qint32>(buffers_.size() - 1), group});
    b.size += length + 2;
    bytes_ += length + 2;
}

void QsoLineStore::keepGroups(const std::function<bool(qint32)>& keep) {
    std::erase_if(order_, [&](quint64 key) {
        const Place& p = places_[static_cast<size_t>(key & kPlaceMask)];
        if (keep(p.group))
            return false;
        bytes_ -= p.length + 2;
        return true;
    });
}

void QsoLineStore::sort() {
    // A line's place follows the log's order: equal times stay in it. A log
    // is mostly in time order already: its ascending runs are merged, which
    // takes a few passes where a general sort takes twenty; keys in no order
    // at all get the general sort.
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < order_.size(); ++i) {
        if (order_[i] < order_[i - 1]) {
            runs.push_back(i);
            constexpr size_t kMaxRuns = 256;
            if (runs.size() > kMaxRuns) {
                std::sort(order_.begin(), order_.end());
                return;
            }
        }
    }
    runs.push_back(order_.size());
    const auto at = [this](size_t i) { return order_.begin() + static_cast<std::ptrdiff_t>(i); };
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 2 < runs.size(); r += 2) {
            std::inplace_merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 2]));
            merged.push_back(runs[r + 2]);
        }
        if (runs.size() % 2 == 0) // an odd number of runs: the last one waits
            merged.push_back(runs.back());
        runs = std::move(merged);
    }
}

qsizetype QsoLineStore::writtenSize(qsizetype callSize) const noexcept {
    qsizetype size = bytes_;
    if (callSize > kCallWidth)
        for (const quint64 key : order_)
            if (places_[static_cast<size_t>(key & kPlaceMask)].callAt >= 0)
                size += callSize - kCallWidth;
    return size;
}

template <typename Take, typename Emit>
bool QsoLineStore::gather(QByteArrayView call, const Take& take, const Emit& emit) const {
    constexpr qsizetype kBatch = qsizetype{1} << 20;
    const qsizetype callWidth = std::max(call.size(), kCallWidth);
    QByteArray batch = take();
    // Room for n more bytes at the batch's end, within its room: no fill.
    const auto room = [&batch](qsizetype n) {
        const qsizetype used = batch.size();
        batch.resize(used + n);
        return batch.data() + used;
    };
    const auto handOn = [&] {
        if (batch.isEmpty())
            return true;
        if (!emit(Gathered{std::exchange(batch, QByteArray()), {}}))
            return false;
        batch = take();
        return true;
    };
    // Lines that follow one another where they lie: a long run of them is
    // handed on as it lies, a short one copied.
    QByteArrayView run;
    const auto endRun = [&] {
        if (run.size() >= kBatch / 4) {
            if (!handOn() || !emit(Gathered{{}, run}))
                return false;
        } else if (!run.isEmpty()) {
            std::memcpy(room(run.size()), run.data(), static_cast<size_t>(run.size()));
            if (batch.size() >= kBatch && !handOn())
                return false;
        }
        run = {};
        return true;
    };
    for (const quint64 key : order_) {
        const Place& p = places_[static_cast<size_t>(key & kPlaceMask)];
        const char* line = buffers_[static_cast<size_t>(p.buffer)].bytes.get() + p.offset;
        const qsizetype length = p.length + 2;
        if (p.callAt < 0) {
            if (!run.isEmpty() && run.data() + run.size() == line) {
                run = QByteArrayView(run.data(), run.size() + length);
                continue;
            }
            if (!endRun())
                return false;
            run = QByteArrayView(line, length);
            continue;
        }
        if (!endRun())
            return false;
        char* out = room(length - kCallWidth + callWidth);
        std::memcpy(out, line, static_cast<size_t>(p.callAt));
        out += p.callAt;
        std::memcpy(out, call.data(), static_cast<size_t>(call.size()));
        std::memset(out + call.size(), ' ', static_cast<size_t>(callWidth - call.size()));
        out += callWidth;
        const qsizetype after = length - p.callAt - kCallWidth;
        std::memcpy(out, line + p.callAt + kCallWidth, static_cast<size_t>(after));
        if (batch.size() >= kBatch && !handOn())
            return false;
    }
    return endRun() && handOn();
}

namespace {

QByteArray freshBatch() {
    QByteArray batch;
    batch.reserve((qsizetype{1} << 20) + 4096);
    return batch;
}

} // namespace

bool QsoLineStore::write(QByteArrayView call,
                         const std::function<bool(QByteArrayView)>& sink) const {
    // A big log's batches are gathered while those before them are written
    // (the 1M row takes 1.2 times as long by turns); a small one's by turns.
    constexpr size_t kAtOnce = size_t{1} << 16;
    return order_.size() < kAtOnce ? writeByTurns(call, sink) : writeAtOnce(call, sink);
}

bool QsoLineStore::writeByTurns(QByteArrayView call,
                                const std::function<bool(QByteArrayView)>& sink) const {
    QByteArray spare = freshBatch();
    return gather(
        call,
        [&spare] {
            QByteArray b = std::move(spare);
            b.truncate(0);
            return b;
        },
        [&](Gathered&& g) {
            const bool ok = sink(g.bytes());
            if (!g.batch.isNull())
                spare = std::move(g.batch);
            return ok;
        });
}

bool QsoLineStore::writeAtOnce(QByteArrayView call,
                               const std::function<bool(QByteArrayView)>& sink) const {
    // The gathering and the writing each on a thread of the pool, a few
    // batches in hand between them. Whichever stops, by its end, a false or a
    // failure, lets the other stop too; the pool rethrows a failure.
    constexpr size_t kInHand = 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Gathered> ready;
    std::vector<QByteArray> spare;
    bool gathered = false;
    bool stop = false;
    bool written = true;
    struct Ends {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& flag;
        ~Ends() {
            {
                const std::lock_guard lock(mutex);
                flag = true;
            }
            changed.notify_all();
        }
    };
    const auto take = [&] {
        std::unique_lock lock(mutex);
        if (spare.empty()) {
            lock.unlock();
            return freshBatch();
        }
        QByteArray b = std::move(spare.back());
        spare.pop_back();
        b.truncate(0);
        return b;
    };
    const auto emit = [&](Gathered&& g) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || ready.size() < kInHand; });
        if (stop)
            return false;
        ready.push_back(std::move(g));
        lock.unlock();
        changed.notify_all();
        return true;
    };
    const auto writeReady = [&] {
        for (;;) {
            Gathered g;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return gathered || !ready.empty(); });
                if (ready.empty())
                    return;
                g = std::move(ready.front());
                ready.pop_front();
            }
            changed.notify_all();
            if (!sink(g.bytes())) {
                written = false;
                return;
            }
            if (!g.batch.isNull()) {
                const std::lock_guard lock(mutex);
                spare.push_back(std::move(g.batch));
            }
        }
    };
    const bool together = WorkPool(2).runTogether(2, [&](size_t task) {
        if (task == 0) {
            const Ends ends{mutex, changed, gathered};
            gather(call, take, emit);
        } else {
            const Ends ends{mutex, changed, stop};
            writeReady();
        }
    });
    return together ? written : writeByTurns(call, sink);
}

} // namespace ravenquay
