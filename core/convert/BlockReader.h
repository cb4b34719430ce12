// BlockReader: a log read a block of whole lines at a time.
#pragma once

#include "LogSource.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace ravenquay {

// Reads a log a block at a time, each block ending after an LF byte (or at
// the end of the log), the rest carried into the next: the blocks of a text
// in an encoding that cuts after line feeds decode to the lines of the whole.
class BlockReader {
public:
    // Opens the log and skips its mark of markLength bytes; throws Failure
    // (TextFileReader::openFailureMessage) when it cannot.
    BlockReader(const LogSource& log, qsizetype markLength);

    // A few blocks per core even in a small log, none beyond
    // BlockConversion::kBlockBytes.
    qsizetype blockBytes() const noexcept { return blockBytes_; }

    // The next block into block; false once the log has ended. Throws
    // Failure when the log cannot be read further.
    bool next(QByteArray& block);

private:
    qsizetype readFully(char* out, qsizetype size);

    QString path_;
    std::unique_ptr<QIODevice> device_;
    QByteArray carry_;
    qsizetype blockBytes_;
    bool atEnd_ = false;
};

} // namespace ravenquay
