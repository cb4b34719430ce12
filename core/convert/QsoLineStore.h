// QsoLineStore: the QSO lines of a Cabrillo log kept as made and written in time order.
#pragma once

#include "HugePages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace ravenquay {

// The QSO lines of a Cabrillo log, kept as they are made, a record at a time,
// and written in time order, equal times in the order they were made. A line
// made before the log's call is known holds kCallMark where the call goes; the
// call is put there as the lines are written.
class QsoLineStore {
public:
    // Stands for the log's call; nothing else in a line is outside printable ASCII.
    static constexpr char kCallMark = '\x01';
    // The call's column in a line: the mark and the blanks after it.
    static constexpr qsizetype kCallWidth = 13;
    // A time key fits this many bits (CabrilloConversion::timeKey).
    static constexpr int kTimeBits = 33;

    // Room for about lines lines, made beforehand but touched only as used.
    void reserve(qsizetype lines);
    // Room for a line of up to bytes bytes and its line break, valid until
    // the next add().
    char* room(qsizetype bytes);
    // Keeps the line of length bytes just written at room(), with its time
    // key and group, a number of the caller's that keepGroups() goes by.
    // withCall: the line may hold kCallMark. Throws Failure past 2^31 lines.
    void add(qsizetype length, qint64 timeKey, qint32 group, bool withCall);
    // Leaves out the lines of the groups keep says no to.
    void keepGroups(const std::function<bool(qint32)>& keep);
    // Puts the lines in time order.
    void sort();

    qsizetype size() const noexcept { return static_cast<qsizetype>(order_.size()); }
    // The bytes write() hands over with a call of callSize bytes.
    qsizetype writtenSize(qsizetype callSize) const noexcept;
    // Hands the lines in order, each ending in CR LF, with call in place of
    // the mark, to sink a megabyte or so at a time. Stops at and returns the
    // first false.
    bool write(QByteArrayView call, const std::function<bool(QByteArrayView)>& sink) const;

private:
    struct Place {
        qsizetype offset; // in its buffer
        qint32 length;    // without the line break
        qint32 callAt;    // where the mark is, -1 for none
        qint32 buffer;
        qint32 group;
    };
    struct Buffer {
        HugePages::Buffer bytes;
        qsizetype size = 0;
        qsizetype capacity = 0;
    };
    static constexpr int kPlaceBits = 64 - kTimeBits;
    static constexpr quint64 kPlaceMask = (quint64{1} << kPlaceBits) - 1;

    // What the gathering hands on: a batch of lines copied, or lines as they
    // lie in their buffer.
    struct Gathered {
        QByteArray batch;
        QByteArrayView lines;
        QByteArrayView bytes() const { return batch.isNull() ? lines : QByteArrayView(batch); }
    };
    // Hands the lines on in order, batches of a megabyte or so that take()
    // gives, or long runs as they lie, to emit(); stops at and returns the
    // first false emit gives.
    template <typename Take, typename Emit>
    bool gather(QByteArrayView call, const Take& take, const Emit& emit) const;
    bool writeByTurns(QByteArrayView call, const std::function<bool(QByteArrayView)>& sink) const;
    bool writeAtOnce(QByteArrayView call, const std::function<bool(QByteArrayView)>& sink) const;

    // The lines and their places are in memory of huge pages: a fault for
    // every 4 KiB page made the 1M row take 1.6 times as long.
    std::vector<Buffer> buffers_;
    std::vector<Place, HugePages::Allocator<Place>> places_;
    // For each line its time key << kPlaceBits | its place in places_.
    std::vector<quint64, HugePages::Allocator<quint64>> order_;
    qsizetype bytes_ = 0; // the lines' bytes, line breaks included
};

} // namespace ravenquay
