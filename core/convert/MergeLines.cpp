// MergeLines: the logs converted block by block on every core, each QSO line's entry and
// the place of its line kept, the lines gathered in the order of their logs.
#include "MergeLines.h"

#include "Adif3Conversion.h"
#include "BlockPipeline.h"
#include "BlockReader.h"
#include "ContestPeriod.h"
#include "ContestTable.h"
#include "Failure.h"
#include "LogSource.h"
#include "MappedPages.h"
#include "MergeLineBlock.h"
#include "MergePairing.h"
#include "ModeTable.h"
#include "SpareBuffers.h"
#include "WorkPool.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>

namespace ravenquay {

struct MergeLines::Log {
    const LineList* lines = nullptr; // or, for a log read in blocks, its source
    const LogSource* source = nullptr;
    TextEncoding encoding;
    qsizetype markLength = 0;
    ConversionState state;
    // A log read in blocks: its bytes, mapped or held, for finding its lines
    // again; none (its blocks keep their fields) when they cannot be had or
    // ICU decodes them.
    std::unique_ptr<QFile> file;
    QByteArrayView bytes;
    std::vector<MergeLineBlock> blocks; // its blocks, in order, while they are gathered
    std::exception_ptr failure;         // why it could not be read
};

// A stretch of a log as it is gathered.
struct MergeLines::Block {
    size_t log = 0;
    size_t firstLine = 0;    // in entries_
    qint64 sourceOffset = 0; // of its first byte in the log's bytes
    QByteArray fields;       // when it keeps its fields (MergeFields)
    std::vector<qsizetype> fieldEnds;
};

MergeLines::MergeLines(const ModeTable& modes, const ContestTable& contests)
    : modes_(modes), contests_(contests) {}

MergeLines::~MergeLines() = default;

void MergeLines::addLog(const LineList& log, const QString& name) {
    Log& entry = logs_.emplace_back();
    entry.lines = &log;
    for (qsizetype i = 0; i < log.size(); ++i) {
        Adif3Conversion::scanHeaderLine(log.at(i), entry.state);
        bytes_ += log.at(i).size() + 1;
    }
    // The station's header values are the same in every record and none of
    // the exchange: they are left out.
    entry.state.station = {};
    Span& span = spans_.emplace_back();
    span.name = name;
    span.contest = entry.state.contestname.trimmed();
}

void MergeLines::addLog(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                        const ConversionState& header, const QString& name) {
    Log& entry = logs_.emplace_back();
    entry.source = &log;
    entry.encoding = encoding;
    entry.markLength = markLength;
    entry.state = header;
    entry.state.station = {};
    bytes_ += log.size();
    if (!encoding.usesIcu()) {
        if (const QByteArray* held = log.heldBytes()) {
            entry.bytes = *held;
        } else {
            entry.file = std::make_unique<QFile>(log.name());
            const qint64 size = entry.file->size();
            if (entry.file->open(QIODevice::ReadOnly) && size > 0)
                if (const uchar* mapped = entry.file->map(0, size))
                    entry.bytes = QByteArrayView(reinterpret_cast<const char*>(mapped),
                                                 static_cast<qsizetype>(size));
        }
    }
    Span& span = spans_.emplace_back();
    span.name = name;
    span.contest = entry.state.contestname.trimmed();
}

const ConversionState& MergeLines::header(size_t log) const noexcept {
    return logs_[log].state;
}

const TextEncoding& MergeLines::encoding(size_t log) const noexcept {
    return logs_[log].encoding;
}

// A block of a log read in blocks finds its lines again in the log's bytes
// when they can be had again.
void MergeLines::convertBlock(MergeLineBlock& block) const {
    const Log& log = logs_[block.log];
    block.convert({log.lines, log.encoding, log.state, modes_, contests_, !log.bytes.isEmpty()});
}

// The logs held as lines, in stretches to convert on every core.
std::vector<MergeLineBlock> MergeLines::listBlocks() const {
    constexpr qsizetype kBlockLines = 32768;
    std::vector<MergeLineBlock> blocks;
    for (size_t l = 0; l < logs_.size(); ++l)
        if (const LineList* lines = logs_[l].lines)
            for (qsizetype from = 0; from < lines->size(); from += kBlockLines) {
                MergeLineBlock& block = blocks.emplace_back();
                block.log = l;
                block.from = from;
                block.to = std::min(lines->size(), from + kBlockLines);
            }
    return blocks;
}

// Log l a block at a time, each converted beside the others and kept in
// order without its bytes, up to a line that fails or a NUL that ends the
// text: only the blocks on the way take the memory of their text.
void MergeLines::stream(size_t l, int threads) {
    Log& log = logs_[l];
    BlockReader reader(*log.source, log.markLength);
    qint64 offset = log.markLength;
    // The blocks' buffers go round.
    SpareBuffers buffers;
    BlockPipeline::run<MergeLineBlock>(
        WorkPool(threads),
        [&](MergeLineBlock& block, size_t) {
            block.log = l;
            block.sourceOffset = offset;
            block.bytes = buffers.take();
            const bool more = reader.next(block.bytes);
            offset += block.bytes.size();
            return more;
        },
        [&](MergeLineBlock& block) {
            convertBlock(block);
            buffers.give(std::move(block.bytes));
        },
        [&](MergeLineBlock& block) {
            // The block's sets go into those of every block as it comes: a
            // log's blocks wait for the end of its reading.
            numberSets(block);
            log.blocks.push_back(std::move(block));
            return !log.blocks.back().endedText && log.blocks.back().failureLine == 0;
        });
}

void MergeLines::convert(const WorkPool& pool, const std::function<void()>& alongside) {
    // The logs held as lines in stretches, those read in blocks each in a
    // pipeline, alongside() beside them.
    std::vector<MergeLineBlock> fromLists = listBlocks();
    std::vector<size_t> streamed;
    for (size_t l = 0; l < logs_.size(); ++l)
        if (logs_[l].source)
            streamed.push_back(l);
    std::exception_ptr failure;
    pool.run(1 + streamed.size() + fromLists.size(), [&](size_t i) {
        try {
            if (i == 0)
                alongside();
            else if (i <= streamed.size())
                stream(streamed[i - 1], pool.threads());
            else
                convertBlock(fromLists[i - 1 - streamed.size()]);
        } catch (...) {
            (i == 0                 ? failure
             : i <= streamed.size() ? logs_[streamed[i - 1]].failure
                                    : fromLists[i - 1 - streamed.size()].error) =
                std::current_exception();
        }
    });
    // A log's failure first: it is named before the logbook is.
    gather(fromLists);
    if (failure)
        std::rethrow_exception(failure);
    for (size_t l = 0; l < logs_.size(); ++l)
        findPeriod(l);
}

// The blocks of every log, in order, into blocks_ and their lines into
// entries_, numbered in their log.
void MergeLines::gather(std::vector<MergeLineBlock>& fromLists) {
    size_t lines = 0;
    qsizetype texts = 0;
    const auto count = [&](const MergeLineBlock& block) {
        lines += block.entries.size();
        texts += block.texts.size();
    };
    std::for_each(fromLists.begin(), fromLists.end(), count);
    for (const Log& log : logs_)
        std::for_each(log.blocks.begin(), log.blocks.end(), count);
    entries_.reserve(lines);
    wheres_.reserve(lines);
    texts_.reserve(texts);
    auto fromList = fromLists.begin();
    for (size_t l = 0; l < logs_.size(); ++l) {
        Log& log = logs_[l];
        if (log.failure)
            std::rethrow_exception(log.failure);
        spans_[l].first = entries_.size();
        qsizetype linesBefore = 0;
        for (MergeLineBlock& block : log.blocks)
            gatherBlock(block, l, linesBefore);
        log.blocks = {};
        for (; fromList != fromLists.end() && fromList->log == l; ++fromList)
            gatherBlock(*fromList, l, linesBefore);
        spans_[l].end = entries_.size();
    }
}

// Throws the block's failure, with the log and the line.
void MergeLines::gatherBlock(MergeLineBlock& block, size_t l, qsizetype& linesBefore) {
    if (block.error)
        std::rethrow_exception(block.error);
    const Log& log = logs_[l];
    // A log held as lines has them numbered in the whole log already.
    const qsizetype offset = log.lines ? 0 : linesBefore;
    if (block.failureLine > 0)
        throw Failure(QStringLiteral("%1:%2: %3")
                          .arg(spans_[l].name)
                          .arg(offset + block.failureLine)
                          .arg(block.failure));
    if (texts_.size() + block.texts.size() > std::numeric_limits<quint32>::max() ||
        offset + block.lines > std::numeric_limits<quint32>::max())
        throw Failure(
            QStringLiteral("%1: the log's calls are too many to merge").arg(spans_[l].name));
    blocks_.push_back({l, entries_.size(), block.sourceOffset, std::move(block.fields),
                       std::move(block.fieldEnds)});
    const auto base = static_cast<quint32>(texts_.size());
    for (MergeEntry e : block.entries) {
        e.text += base;
        entries_.push_back(e);
    }
    if (log.lines)
        numberSets(block);
    for (Where w : block.wheres) {
        w.number += static_cast<quint32>(offset);
        wheres_.push_back(w);
    }
    texts_.append(block.texts);
    linesBefore += block.lines;
    block = MergeLineBlock();
}

// The block's field sets numbered among those of every block, and let go.
void MergeLines::numberSets(MergeLineBlock& block) {
    std::vector<quint32> sets(block.sets.count());
    {
        const std::lock_guard lock(setsMutex_);
        for (quint32 s = 0; s < block.sets.count(); ++s)
            sets[s] = sets_.add(block.sets.at(s));
    }
    for (Where& w : block.wheres)
        if (w.set != MergeFieldSets::kNone)
            w.set = sets[w.set];
    block.sets = MergeFieldSets(MergeLineBlock::kSetBytes);
}

// The records worth naming lie in the contest's period, found from the
// log's first QSO; without days in the table, in the log's span.
void MergeLines::findPeriod(size_t l) {
    Span& span = spans_[l];
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (size_t i = span.first; i < span.end; ++i)
        if (entries_[i].seconds >= 0) {
            first = std::min(first, entries_[i].seconds);
            last = std::max(last, entries_[i].seconds);
        }
    if (first > last)
        return;
    const Contest* contest = contests_.find(logs_[l].state.contestname);
    const ContestPeriod::Window window = contest && contest->period.hasDays()
                                             ? contest->period.nearest(first / 60)
                                             : ContestPeriod::Window{};
    constexpr qint64 kWindow = MergePairing::kWindowSeconds;
    if (window.end > window.start) {
        span.from = window.start * 60;
        span.to = window.end * 60;
        span.period = QStringLiteral("the period of %1 (%2)")
                          .arg(span.contest, ContestPeriod::describe(window));
    } else {
        span.from = first - kWindow;
        span.to = last + 60 + kWindow;
        span.period = QStringLiteral("the log's span (%1)")
                          .arg(ContestPeriod::describe({first / 60, last / 60 + 1}));
    }
}

void MergeLines::dropEntries() {
    entries_ = {};
    texts_ = QByteArray();
}

MergeLines::Origin MergeLines::origin(size_t line) const {
    const auto after =
        std::upper_bound(blocks_.begin(), blocks_.end(), line,
                         [](size_t l, const Block& block) { return l < block.firstLine; });
    const Block& block = *(after - 1);
    const Log& log = logs_[block.log];
    const Where where = wheres_[line];
    Origin o;
    o.log = block.log;
    if (log.lines) {
        o.line = log.lines->at(where.number - 1);
    } else if (!block.fieldEnds.empty()) {
        const qsizetype from = where.at == 0 ? 0 : block.fieldEnds[where.at - 1];
        o.fields = QByteArrayView(block.fields).sliced(from, block.fieldEnds[where.at] - from);
        o.kept = true;
    } else {
        o.bytes = log.bytes.sliced(block.sourceOffset + where.at);
    }
    return o;
}

void MergeLines::releasePages() const noexcept {
    for (const Log& log : logs_)
        if (log.file && !log.bytes.isEmpty())
            MappedPages::release(log.bytes, 0, log.bytes.size());
}

} // namespace ravenquay
