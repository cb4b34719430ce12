#include "AdifReader.h"

#include "AdiParser.h"
#include "AdifValueDecoder.h"
#include "AdxParser.h"
#include "CharsetGuesser.h"
#include "Failure.h"
#include "TextFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ravenquay {

namespace {

bool startsWithCaseless(QByteArrayView bytes, QByteArrayView word) noexcept {
    if (bytes.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char c = bytes[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        if (c != word[i])
            return false;
    }
    return true;
}

AdifLog readAdi(QByteArrayView bytes, const TextEncoding& encoding,
                const AdiParser::Release& release) {
    AdifValueDecoder decoder(encoding);
    AdiParser parser(bytes, decoder, release);
    return parser.parse(encoding.name());
}

// Lets the pages of a mapped file before position go: the log being built
// then takes their place instead of adding to them. Linux only; the pages
// stay in the page cache and come back if read.
AdiParser::Release releaseMapped(QByteArrayView mapped) {
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return {};
    return [mapped, page](qsizetype position) {
        const auto begin = reinterpret_cast<std::uintptr_t>(mapped.data());
        const std::uintptr_t first = (begin + static_cast<std::uintptr_t>(page) - 1) &
                                     ~(static_cast<std::uintptr_t>(page) - 1);
        const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(position)) &
                                    ~(static_cast<std::uintptr_t>(page) - 1);
        if (last > first)
            (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    };
#else
    Q_UNUSED(mapped);
    return {};
#endif
}

AdifLog readBytes(QByteArrayView bytes, const TextEncoding& markless,
                  const AdiParser::Release& release) {
    const TextFileReader::Mark mark = TextFileReader::detectMark(bytes);
    const bool utf16 =
        mark.encoding == QStringConverter::Utf16LE || mark.encoding == QStringConverter::Utf16BE;
    if (utf16) {
        // Tags are found in bytes: a UTF-16 file is read as its UTF-8 form,
        // where its lengths (counted in characters) still hold.
        QStringDecoder decoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(bytes.sliced(mark.length));
        const QByteArray utf8 = text.toUtf8();
        if (AdifReader::isAdx(utf8))
            return AdxParser::parse(bytes);
        return readAdi(utf8, QStringConverter::Utf8, {});
    }
    if (AdifReader::isAdx(bytes))
        return AdxParser::parse(bytes);
    // The parser's positions count from after the mark.
    const QByteArrayView body = bytes.sliced(mark.length);
    const AdiParser::Release fromBody =
        release ? AdiParser::Release([&release, skip = mark.length](qsizetype position) {
            release(skip + position);
        })
                : AdiParser::Release();
    if (mark.length > 0)
        return readAdi(body, QStringConverter::Utf8, fromBody);
    if (!markless.isSystem())
        return readAdi(body, markless, fromBody);
    if (AdifValueDecoder::isValidUtf8(body))
        return readAdi(body, QStringConverter::Utf8, fromBody);
    return readAdi(body, CharsetGuesser::guessBytes(body), fromBody);
}

} // namespace

bool AdifReader::isAdx(QByteArrayView bytes) noexcept {
    bytes = bytes.sliced(TextFileReader::detectMark(bytes).length);
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    bytes = bytes.sliced(i);
    return startsWithCaseless(bytes, "<?XML") || startsWithCaseless(bytes, "<ADX");
}

AdifLog AdifReader::read(QByteArrayView bytes, const TextEncoding& markless) {
    return readBytes(bytes, markless, {});
}

AdifLog AdifReader::readFile(const QString& path, const TextEncoding& markless) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw Failure(TextFileReader::openFailureMessage(path, QStringLiteral("Is a directory")));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    // A mapped file costs no copy; a pipe or a special file is read instead.
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            const QByteArrayView bytes(reinterpret_cast<const char*>(mapped),
                                       static_cast<qsizetype>(size));
            AdifLog log = readBytes(bytes, markless, releaseMapped(bytes));
            file.unmap(const_cast<uchar*>(mapped));
            return log;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    return read(bytes, markless);
}

} // namespace ravenquay
