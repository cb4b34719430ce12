// LogSource: a file, or standard input read whole once, handed out as lines or bytes; its
// legacy code page guessed.
#include "LogSource.h"

#include "CharsetGuesser.h"
#include "ErrnoText.h"
#include "Failure.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace ravenquay {

LogSource LogSource::file(QString path) {
    return LogSource(std::move(path));
}

LogSource LogSource::standardInput(std::FILE* in) {
    auto bytes = std::make_shared<QByteArray>();
    char chunk[64 << 10];
    while (true) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, in);
        bytes->append(chunk, static_cast<qsizetype>(n));
        if (n < sizeof chunk) {
            if (std::ferror(in))
                throw Failure(
                    QStringLiteral("Cannot read standard input. %1").arg(errnoText(errno)));
            break;
        }
    }
    LogSource source(QStringLiteral("-"));
    source.bytes_ = std::move(bytes);
    return source;
}

std::unique_ptr<TextLineReader> LogSource::lines(const TextEncoding& markless) const {
    if (bytes_)
        return std::make_unique<TextLineReader>(QByteArrayView(*bytes_),
                                                TextLineReader::kChunkBytes, markless);
    return std::make_unique<TextLineReader>(name_, markless);
}

std::unique_ptr<QIODevice> LogSource::device() const {
    if (bytes_) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*bytes_);
        return buffer;
    }
    return std::make_unique<QFile>(name_);
}

TextEncoding LogSource::guessLegacy() const {
    return bytes_ ? CharsetGuesser::guessBytes(*bytes_) : CharsetGuesser::guessFile(name_);
}

qint64 LogSource::size() const {
    return bytes_ ? bytes_->size() : QFileInfo(name_).size();
}

} // namespace ravenquay
