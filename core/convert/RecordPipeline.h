#pragma once

#include "AdifRecordStream.h"

#include <QString>
#include <QStringView>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace ravenquay {

// Hands the records an AdifRecordStream reads to a consumer on a thread of its
// own, in batches and in their order: reading the next records and
// converting the last ones then share the machine's cores. At most a few
// batches are ever in hand, so memory stays that of a few thousand records.
class RecordPipeline final : public AdifRecordStream::Consumer {
public:
    // Called on the worker thread for each record, in the order read: its
    // values by the stream's wanted order, its number and line.
    using Sink = std::function<void(std::span<const QStringView>, qsizetype, qint64)>;

    RecordPipeline(qsizetype fields, Sink sink);
    ~RecordPipeline() override;
    RecordPipeline(const RecordPipeline&) = delete;
    RecordPipeline& operator=(const RecordPipeline&) = delete;

    void record(const AdifRecordStream& stream) override;

    // Waits until the sink has had every record; rethrows what the sink threw.
    void finish();

private:
    struct Batch {
        std::vector<char16_t> text; // the values, one after the other
        qsizetype used = 0;
        struct Value {
            qint32 field;
            qint32 length;
            qsizetype offset;
        };
        std::vector<Value> values;
        struct Record {
            qsizetype number;
            qint64 line;
            size_t firstValue;
        };
        std::vector<Record> records;
        void clear();
    };

    void work();
    void push(std::unique_ptr<Batch> batch);
    std::unique_ptr<Batch> freshBatch();

    const qsizetype fields_;
    Sink sink_;
    std::unique_ptr<Batch> filling_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> full_;   // waiting for the worker
    std::vector<std::unique_ptr<Batch>> spare_; // done, to be filled again
    bool closed_ = false;
    bool stop_ = false; // the worker failed: nothing more is wanted
    std::exception_ptr failure_;
    std::thread worker_;
};

} // namespace ravenquay
