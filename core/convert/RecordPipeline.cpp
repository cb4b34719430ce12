#include "RecordPipeline.h"

#include <algorithm>
#include <utility>

namespace ravenquay {

namespace {

constexpr size_t kBatchRecords = 2048;
constexpr size_t kBatchesInHand = 4;

} // namespace

void RecordPipeline::Batch::clear() {
    used = 0;
    values.clear();
    records.clear();
}

RecordPipeline::RecordPipeline(qsizetype fields, Sink sink)
    : fields_(fields), sink_(std::move(sink)), filling_(std::make_unique<Batch>()),
      worker_([this] { work(); }) {}

RecordPipeline::~RecordPipeline() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        stop_ = true; // not finished: the records are not wanted
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void RecordPipeline::record(const AdifRecordStream& stream) {
    Batch& b = *filling_;
    b.records.push_back({stream.number(), stream.line(), b.values.size()});
    const std::span<const qint32> present = stream.present();
    qsizetype room = 0;
    for (const qint32 i : present)
        room += stream.space(i);
    // The values are decoded straight into the batch.
    if (b.used + room > static_cast<qsizetype>(b.text.size()))
        b.text.resize(static_cast<size_t>(std::max(2 * b.used + room, qsizetype{1} << 16)));
    char16_t* const text = b.text.data();
    for (const qint32 i : present) {
        const qsizetype length = stream.decode(i, text + b.used) - (text + b.used);
        b.values.push_back({i, static_cast<qint32>(length), b.used});
        b.used += length;
    }
    if (b.records.size() >= kBatchRecords)
        push(std::exchange(filling_, freshBatch()));
}

std::unique_ptr<RecordPipeline::Batch> RecordPipeline::freshBatch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Never more than a few batches in hand: wait for the worker to free one.
    changed_.wait(lock,
                  [this] { return stop_ || !spare_.empty() || full_.size() + 1 < kBatchesInHand; });
    if (!spare_.empty()) {
        std::unique_ptr<Batch> b = std::move(spare_.back());
        spare_.pop_back();
        return b;
    }
    return std::make_unique<Batch>();
}

void RecordPipeline::push(std::unique_ptr<Batch> batch) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stop_)
            return;
        full_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

void RecordPipeline::finish() {
    if (!filling_->records.empty())
        push(std::exchange(filling_, std::make_unique<Batch>()));
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    worker_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}

void RecordPipeline::work() {
    std::vector<QStringView> values(static_cast<size_t>(fields_));
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || closed_ || !full_.empty(); });
            if (stop_ || full_.empty())
                return;
            batch = std::move(full_.front());
            full_.pop_front();
        }
        try {
            const char16_t* text = batch->text.data();
            for (size_t r = 0; r < batch->records.size(); ++r) {
                const Batch::Record& rec = batch->records[r];
                const size_t end = r + 1 < batch->records.size() ? batch->records[r + 1].firstValue
                                                                 : batch->values.size();
                std::fill(values.begin(), values.end(), QStringView());
                for (size_t k = rec.firstValue; k < end; ++k) {
                    const Batch::Value& v = batch->values[k];
                    // An empty value is not a missing one: its view is not null.
                    values[static_cast<size_t>(v.field)] =
                        QStringView(v.length > 0 ? text + v.offset : u"", v.length);
                }
                sink_(values, rec.number, rec.line);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            failure_ = std::current_exception();
            stop_ = true;
            changed_.notify_all();
            return;
        }
        batch->clear();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            spare_.push_back(std::move(batch));
        }
        changed_.notify_all();
    }
}

} // namespace ravenquay
