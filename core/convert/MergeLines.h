// MergeLines: the log side of a merge, its QSO lines converted on every core and keyed.
#pragma once

#include "ConversionState.h"
#include "LineList.h"
#include "MergeEntry.h"
#include "MergeFieldSets.h"
#include "MergeLineBlock.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ravenquay {

class ContestTable;
class LogSource;
class ModeTable;
class WorkPool;

// The log side of a merge: the QSO lines of its Cabrillo logs converted to
// ADIF 3 on every core, each kept as the entry it is matched by, the number
// of its fields among the distinct sets of the logs' lines (MergeFieldSets)
// while those are few, and the place its fields are found again
// (MergeLineFields) when they are compared and written. A log read in blocks
// from a file or standard input is found again in its bytes, so that the
// fields of a million lines are never held one by one; only a log in an
// encoding ICU decodes, or a block with a NUL or a lone CR, keeps its fields
// as converted.
class MergeLines {
public:
    // A log as messages name it, and where its lines lie in entries().
    struct Span {
        QString name;
        QString contest; // as the header names it
        size_t first = 0;
        size_t end = 0;
        // When a record without a line is worth naming: the contest's period,
        // or the log's own span when the table gives no days.
        qint64 from = 0; // seconds, end excluded
        qint64 to = 0;
        QString period; // how the messages name it
    };
    // Where a line's fields are found again: one of the three.
    struct Origin {
        size_t log = 0;
        QStringView line;      // a log held as lines: the line
        QByteArrayView bytes;  // a log read in blocks: its bytes from the line on
        QByteArrayView fields; // a block that kept its fields: the line's
        bool kept = false;
    };

    MergeLines(const ModeTable& modes, const ContestTable& contests);
    ~MergeLines();
    MergeLines(const MergeLines&) = delete;
    MergeLines& operator=(const MergeLines&) = delete;

    // As LogbookMerge::addLog.
    void addLog(const LineList& log, const QString& name);
    void addLog(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                const ConversionState& header, const QString& name);

    // Converts the QSO lines of every log on the cores of pool, and beside
    // them runs alongside() as one more task. Throws the first failure of a
    // log (Failure "NAME:LINE: why" for a line the conversion fails on), then
    // the one of alongside. Once only.
    void convert(const WorkPool& pool, const std::function<void()>& alongside);

    // About how many bytes the logs have.
    qint64 bytes() const noexcept { return bytes_; }

    // Every QSO line, log after log, in the order of each log.
    const std::vector<MergeEntry>& entries() const noexcept { return entries_; }
    QByteArrayView texts() const noexcept { return texts_; }
    // A line's number in its log, counted from 1.
    qsizetype number(size_t line) const noexcept { return wheres_[line].number; }
    // The exchange fields it has (MergeLineFields::Matched::fields).
    quint32 fieldMask(size_t line) const noexcept { return wheres_[line].fields; }
    // Its exchange fields (MergeFields) when their set is kept; none when
    // they are to be found again from origin().
    std::optional<QByteArrayView> knownFields(size_t line) const noexcept {
        const quint32 set = wheres_[line].set;
        if (set == MergeFieldSets::kNone)
            return std::nullopt;
        return sets_.at(set);
    }
    const std::vector<Span>& spans() const noexcept { return spans_; }
    // Lets the entries and texts go: origin() needs neither.
    void dropEntries();

    Origin origin(size_t line) const;
    const ConversionState& header(size_t log) const noexcept;
    const TextEncoding& encoding(size_t log) const noexcept;
    const ModeTable& modes() const noexcept { return modes_; }
    const ContestTable& contests() const noexcept { return contests_; }
    // Lets go the mapped pages of the logs that finding lines again brought in.
    void releasePages() const noexcept;

private:
    struct Log;
    struct Block;
    using Where = MergeLineBlock::Where;

    std::vector<MergeLineBlock> listBlocks() const;
    void stream(size_t log, int threads);
    void convertBlock(MergeLineBlock& block) const;
    void gather(std::vector<MergeLineBlock>& fromLists);
    void gatherBlock(MergeLineBlock& block, size_t log, qsizetype& linesBefore);
    void numberSets(MergeLineBlock& block);
    void findPeriod(size_t log);

    const ModeTable& modes_;
    const ContestTable& contests_;
    std::vector<Log> logs_;
    std::vector<Span> spans_;
    std::vector<Block> blocks_;
    std::vector<MergeEntry> entries_;
    std::vector<Where> wheres_;
    // The lines' distinct field sets: enough for the exchanges of the
    // contests that repeat theirs, small beside a million lines.
    static constexpr qsizetype kSetBytes = qsizetype{256} << 10;
    MergeFieldSets sets_{kSetBytes};
    std::mutex setsMutex_; // logs read in blocks number theirs side by side
    QByteArray texts_;
    qint64 bytes_ = 0;
};

} // namespace ravenquay
