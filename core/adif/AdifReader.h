#pragma once

#include "AdifLog.h"
#include "AdifRecordStream.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace ravenquay {

class WorkPool;

// Reads an ADIF log, ADI or ADX, whichever the bytes are (an ADX file starts
// with "<?xml" or "<ADX", blanks and a byte-order mark aside).
//
// ADI values are UTF-8 when the file has a UTF-8 mark or is valid UTF-8
// throughout (plain ASCII is); otherwise they are in the legacy code page that
// CharsetGuesser finds, the same on every system. A UTF-16 mark makes the file
// UTF-16, read as its UTF-8 equivalent. markless, unless the system's code
// page, is taken for a file without a mark, no questions asked.
//
// Anything that is no ADIF or would lose data throws a Failure whose message
// names the record (counted from 1) or the header and the line.
class AdifReader {
public:
    static AdifLog read(QByteArrayView bytes, const TextEncoding& markless = {});
    // Throws Failure "Cannot open file ..." as the other readers do.
    static AdifLog readFile(const QString& path, const TextEncoding& markless = {});

    // The same, a record at a time into stream: the memory of one record
    // whatever the log's size (an ADX file is read whole, then handed over).
    static void stream(QByteArrayView bytes, AdifRecordStream& stream,
                       const TextEncoding& markless = {});

    // What comes before a piece of a log read in pieces.
    struct PieceStart {
        qsizetype records = 0;
        qint64 lines = 0;
    };
    // The same, read in up to streams.size() pieces of at least minPiece
    // bytes, on pool's threads at once, each piece into its own stream; a stream numbers records
    // and lines from its piece's start. Returns what comes before each piece the log was read in,
    // in order: the streams after those were read for nothing and hold nothing of the log. A
    // failure is the one a reading of the whole in one stream gives.
    static std::vector<PieceStart> streamPieces(QByteArrayView bytes,
                                                std::span<AdifRecordStream* const> streams,
                                                qsizetype minPiece, const WorkPool& pool,
                                                const TextEncoding& markless = {});
    static std::vector<PieceStart> streamFilePieces(const QString& path,
                                                    std::span<AdifRecordStream* const> streams,
                                                    qsizetype minPiece, const WorkPool& pool,
                                                    const TextEncoding& markless = {});

    // How streamFileInWindows reads: windows of about window bytes, each
    // margin longer for the record that crosses its end.
    struct Windows {
        qsizetype window = qsizetype{8} << 20;
        qsizetype margin = qsizetype{1} << 20;
    };
    // The same as streamFilePieces, the file read a window at a time into
    // memory of its own rather than mapped. Returns nothing when the log is
    // not read so (too small for pieces, UTF-16 or ADX, a piece that fails or
    // does not end where the next starts, bytes whose validity as UTF-8
    // decides and that are not, a record longer than a margin): the streams
    // then hold nothing that counts, and streamFilePieces reads the log.
    static std::optional<std::vector<PieceStart>>
    streamFileInWindows(const QString& path, std::span<AdifRecordStream* const> streams,
                        qsizetype minPiece, const WorkPool& pool, const TextEncoding& markless,
                        Windows windows);

    static bool isAdx(QByteArrayView bytes) noexcept;
};

} // namespace ravenquay
