// BlockReader: a log read a block at a time, each cut after its last line feed.
#include "BlockReader.h"

#include "BlockConversion.h"
#include "Failure.h"
#include "TextFileReader.h"
#include "WorkPool.h"

#include <algorithm>

namespace ravenquay {

// Hands a log out in blocks that end after an LF, the last one ending where the log does. The
// constructor opens the device unbuffered, skips the mark and fixes the block size; next() is then
// called until it returns false. Bytes past the cut wait in carry_ and open the next block, so
// blocks must be taken in order. Failures of the device come out as Failure.
BlockReader::BlockReader(const LogSource& log, qsizetype markLength)
    : path_(log.name()), device_(log.device()) {
    if (!device_->open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !device_->seek(markLength))
        throw Failure(TextFileReader::openFailureMessage(path_, device_->errorString()));
    const auto cores = static_cast<qint64>(WorkPool::processors());
    blockBytes_ = static_cast<qsizetype>(std::clamp<qint64>(device_->size() / (4 * cores),
                                                            BlockConversion::kMinimumBlockBytes,
                                                            BlockConversion::kBlockBytes));
}

bool BlockReader::next(QByteArray& block) {
    block.resize(0);
    block.append(carry_);
    carry_.resize(0);
    while (!atEnd_) {
        const qsizetype old = block.size();
        block.resize(old + blockBytes_);
        const qsizetype got = readFully(block.data() + old, blockBytes_);
        block.resize(old + got);
        // A short read marks the end, so a log of exactly two blocks takes a third read of 0
        // bytes.
        atEnd_ = got < blockBytes_;
        // Only new bytes are searched, as the carry holds no LF; a block without one grows by
        // another read.
        for (qsizetype i = block.size(); !atEnd_ && i > old; --i) {
            if (block[i - 1] == '\n') {
                carry_ = block.sliced(i);
                block.resize(i);
                return true;
            }
        }
    }
    return !block.isEmpty();
}

qsizetype BlockReader::readFully(char* out, qsizetype size) {
    qsizetype got = 0;
    while (got < size) {
        const qint64 n = device_->read(out + got, size - got);
        if (n < 0)
            throw Failure(TextFileReader::openFailureMessage(path_, device_->errorString()));
        if (n == 0)
            break;
        got += static_cast<qsizetype>(n);
    }
    return got;
}

} // namespace ravenquay
