// BlockConversion: the blocks cut, decoded and converted on the pool, their lines joined in log
// order.
#include "BlockConversion.h"

#include "Adif3Conversion.h"
#include "BlockPipeline.h"
#include "BlockReader.h"
#include "Failure.h"
#include "HugePages.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextLineReader.h"
#include "WorkPool.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

struct Block {
    QByteArray bytes;   // whole lines of the log
    QByteArray records; // their records, encoded
    bool first = false;
    bool endedText = false; // a NUL in the block ended the text
    // The first pass's findings: header values (kUnset when the block has no
    // such line) and the failure of the first line that fails.
    QString call;
    QString contestname;
    std::optional<QString> failure;
    qint64 failureLine = 0; // in the block, from 1
    qint64 lines = 0;
    bool malformed = false;
    ConversionState::Station station; // kUnset where the block has no such line
    ConversionReport report;          // the second pass's, at the block's lines
};

// No line holds an LF, so no header value can be this.
const QString kUnset = QStringLiteral("\n");

Block scan(Block block, const TextEncoding& encoding, BlockConversion::LineCheck check,
           BlockConversion::HeaderScan scanHeader) {
    ConversionState state;
    state.call = kUnset;
    state.contestname = kUnset;
    state.station = {kUnset, kUnset, QString(), kUnset, kUnset};
    TextLineReader reader(encoding, block.bytes);
    QStringView line;
    while (reader.next(line)) {
        ++block.lines;
        scanHeader(line, state);
        try {
            check(line);
        } catch (const Failure& failure) {
            block.failure = failure.message();
            block.failureLine = block.lines;
            // The rest is read only to know whether the text is what it was read as.
            while (reader.next(line)) {
            }
            break;
        }
    }
    block.call = state.call;
    block.contestname = state.contestname;
    block.station = state.station;
    block.endedText = reader.endedAtNul();
    block.malformed = reader.malformed();
    return block;
}

// The conversion of the default output, in the shape of Adif3Conversion.
class ClassicConversion {
public:
    ClassicConversion(ConversionState& state, const ModeTable& modes, ConversionOptions options)
        : run_(state, modes, options) {}
    void writeHeader(LineSink& out) { ConversionRun::WriteAdifHeader(out); }
    void convertLine(QStringView line, LineSink& out) { run_.convertLine(line, out); }

private:
    ConversionRun run_;
};

// Runs on a thread of the pool, with its own conversion: the mode table it
// reads and the state it changes are the block's own copies.
template <typename Conversion>
Block convert(Block block, const TextEncoding& encoding, Conversion& conversion) {
    block.records.resize(0);
    TextEncoder encoder([&block](QByteArrayView bytes) { block.records.append(bytes); },
                        block.first ? TextEncoder::Start::Text : TextEncoder::Start::Continuation);
    if (block.first)
        conversion.writeHeader(encoder);
    TextLineReader reader(encoding, block.bytes);
    QStringView line;
    while (reader.next(line))
        conversion.convertLine(line, encoder);
    encoder.flush();
    block.endedText = reader.endedAtNul();
    return block;
}

// Buffers go round: fresh memory costs a page fault per 4 KiB, so each
// buffer is made once, on huge pages, and used for block after block.
QByteArray recycled(std::vector<QByteArray>& spare, qsizetype capacity) {
    if (!spare.empty()) {
        QByteArray buffer = std::move(spare.back());
        spare.pop_back();
        return buffer;
    }
    QByteArray buffer;
    buffer.reserve(capacity);
    HugePages::advise(buffer.constData(), buffer.capacity());
    return buffer;
}

// Runs task on every block on the pool's threads and hands the finished
// blocks to take in log order until take says stop (BlockPipeline). Blocks
// get a records buffer of recordsPerLogByte times their size (none for 0).
template <typename Task, typename Take>
void inBlocks(BlockReader& reader, int recordsPerLogByte, const Task& task, const Take& take) {
    const bool withRecords = recordsPerLogByte > 0;
    const qsizetype recordsPerBlock = recordsPerLogByte * reader.blockBytes();
    std::vector<QByteArray> spareBytes;
    std::vector<QByteArray> spareRecords;
    BlockPipeline::run<Block>(
        WorkPool(WorkPool::processors()),
        [&](Block& block, size_t i) {
            block.bytes = recycled(spareBytes, reader.blockBytes() + (64 << 10));
            if (withRecords)
                block.records = recycled(spareRecords, recordsPerBlock);
            block.first = i == 0;
            // The first block goes through even when the log is empty: it
            // carries the header.
            return reader.next(block.bytes) || block.first;
        },
        [&](Block& block) { block = task(std::move(block)); },
        [&](Block& block) {
            // What follows is not wanted (after a NUL it is not even text).
            if (!take(block) || block.endedText)
                return false;
            spareBytes.push_back(std::move(block.bytes));
            if (withRecords)
                spareRecords.push_back(std::move(block.records));
            return true;
        });
}

// Converts the log's blocks in parallel, each through the conversion that
// convertBlock makes for it, and hands their records to output in log order.
template <typename ConvertBlock>
void convertInBlocks(const LogSource& log, qsizetype markLength, int recordsPerLogByte,
                     const ConvertBlock& convertBlock, const BlockConversion::Output& output) {
    BlockReader reader(log, markLength);
    inBlocks(reader, recordsPerLogByte, convertBlock, [&](const Block& block) {
        output(block.records);
        return true;
    });
}

// The header values every block starts from.
ConversionState headerValues(const ConversionState& header) {
    ConversionState values;
    values.call = header.call;
    values.contestname = header.contestname;
    values.station = header.station;
    return values;
}

} // namespace

// In blocks on two cores the 1M-QSO log's ADIF 3 output takes 0.74 times as
// long as on one thread and the default output 0.88 times (medians of 5,
// interleaved, other work beside), for 40-50 MB of memory more.
bool BlockConversion::suits(const TextEncoding& encoding, qint64 size) {
    return size >= 2 * kBlockBytes && WorkPool::processors() > 1 && encoding.cutsAfterLineFeeds();
}

BlockConversion::Scan BlockConversion::scan(const LogSource& log, const TextEncoding& encoding,
                                            qsizetype markLength, ConversionState& state,
                                            LineCheck check, HeaderScan scanHeader) {
    BlockReader reader(log, markLength);
    Scan result;
    qint64 linesBefore = 0;
    // After a failure the blocks are still read when the text may turn out not
    // to be UTF-8: the failure would then read differently.
    const bool watched = encoding.isSystem() && markLength == 0;
    inBlocks(
        reader, 0,
        [encoding, check, scanHeader](Block block) {
            return ravenquay::scan(std::move(block), encoding, check, scanHeader);
        },
        [&](const Block& block) {
            if (block.malformed) {
                result.malformed = true;
                return false;
            }
            if (result.failure)
                return true;
            if (block.call != kUnset)
                state.call = block.call;
            if (block.contestname != kUnset)
                state.contestname = block.contestname;
            const auto take = [](QString& value, const QString& found) {
                if (found != kUnset)
                    value = found;
            };
            take(state.station.grid, block.station.grid);
            take(state.station.name, block.station.name);
            take(state.station.city, block.station.city);
            take(state.station.postalCode, block.station.postalCode);
            state.station.operators += block.station.operators;
            if (block.failure) {
                result.failure = block.failure;
                result.failureLine = linesBefore + block.failureLine;
            }
            linesBefore += block.lines;
            return !result.failure || watched;
        });
    return result;
}

void BlockConversion::run(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                          const ConversionState& header, const ModeTable& modes,
                          ConversionOptions options, const Output& output) {
    const ConversionState values = headerValues(header);
    // Records are about 2.3 times their lines.
    convertInBlocks(
        log, markLength, 3,
        [&](Block block) {
            ConversionState state = values;
            const ModeTable blockModes(modes.modelist());
            ClassicConversion conversion(state, blockModes, options);
            return convert(std::move(block), encoding, conversion);
        },
        output);
}

void BlockConversion::runAdif3(const LogSource& log, const TextEncoding& encoding,
                               qsizetype markLength, const ConversionState& header,
                               const ModeTable& modes, const ContestTable& contests,
                               ConversionOptions options, const QDateTime& created,
                               const Output& output, ConversionReport& report) {
    const ConversionState values = headerValues(header);
    BlockReader reader(log, markLength);
    qint64 linesBefore = 0;
    // ADIF 3 records are about 3.1 times their lines.
    inBlocks(
        reader, 4,
        [&](Block block) {
            const ModeTable blockModes(modes.modelist());
            ConversionReport blockReport;
            Adif3Conversion conversion(values, blockModes, contests, options, created,
                                       &blockReport);
            Block done = convert(std::move(block), encoding, conversion);
            done.report = std::move(blockReport);
            done.lines = conversion.lines();
            return done;
        },
        [&](const Block& block) {
            output(block.records);
            report.append(block.report, linesBefore);
            linesBefore += block.lines;
            return true;
        });
}

} // namespace ravenquay
