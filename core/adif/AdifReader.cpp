// AdifReader: ADI told from ADX, a file read mapped, the pages behind the reading let go.
#include "AdifReader.h"

#include "AdiParser.h"
#include "AdifLogBuilder.h"
#include "AdifRecordStream.h"
#include "AdifValueDecoder.h"
#include "AdxParser.h"
#include "CharsetGuesser.h"
#include "Failure.h"
#include "MappedPages.h"
#include "TextFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <functional>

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

using Release = std::function<void(qsizetype)>;

// Where the log goes: a whole AdifLog, or a stream of records.
struct Target {
    AdifLog* log = nullptr;
    AdifRecordStream* stream = nullptr;
};

void readAdi(QByteArrayView bytes, const TextEncoding& encoding, const Release& release,
             const Target& target) {
    AdifValueDecoder decoder(encoding);
    if (target.stream) {
        AdiParser<AdifRecordStream> parser(bytes, decoder, *target.stream, release);
        parser.parse();
        return;
    }
    AdifLogBuilder builder(AdifLog::Format::Adi, bytes.size());
    AdiParser<AdifLogBuilder> parser(bytes, decoder, builder, release);
    parser.parse();
    *target.log = builder.finish(encoding.name());
}

void readAdx(QByteArrayView bytes, const Target& target) {
    if (target.stream)
        target.stream->replay(AdxParser::parse(bytes));
    else
        *target.log = AdxParser::parse(bytes);
}

// Unmaps what file mapped, whatever happens to the reading.
struct Unmap {
    QFile& file;
    const uchar* mapped;
    ~Unmap() { file.unmap(const_cast<uchar*>(mapped)); }
};

// Lets the pages of a mapped file before a position go: the log being built
// then takes their place instead of adding to them (without, the 1M row
// read mapped takes 1.75 times the memory). The pages stay in the system's
// file cache and come back if read. The pages ahead are brought in at once
// where the system can. Positions count from start.
Release releaseMapped(QByteArrayView mapped, qsizetype start) {
    return [mapped, start](qsizetype position) {
        const qsizetype at = start + position;
        MappedPages::release(mapped, start, at);
        constexpr qsizetype kAhead = qsizetype{16} << 20;
        MappedPages::prefetch(mapped, at, std::min(mapped.size(), at + kAhead));
    };
}

// mapped: whether bytes are a mapped file's, whose pages may be let go.
void readBytes(QByteArrayView bytes, const TextEncoding& markless, bool mapped,
               const Target& target) {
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
            return readAdx(bytes, target);
        return readAdi(utf8, QStringConverter::Utf8, {}, target);
    }
    if (AdifReader::isAdx(bytes))
        return readAdx(bytes, target);
    // The parser's positions count from after the mark.
    const QByteArrayView body = bytes.sliced(mark.length);
    const Release fromBody = mapped ? releaseMapped(bytes, mark.length) : Release();
    if (mark.length > 0)
        return readAdi(body, QStringConverter::Utf8, fromBody, target);
    if (!markless.isSystem())
        return readAdi(body, markless, fromBody, target);
    if (AdifValueDecoder::isValidUtf8(body))
        return readAdi(body, QStringConverter::Utf8, fromBody, target);
    return readAdi(body, CharsetGuesser::guessBytes(body), fromBody, target);
}

// Reads the file at path into target, mapped where it can be.
void readPath(const QString& path, const TextEncoding& markless, const Target& target) {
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
            const Unmap unmap{file, mapped};
            readBytes(bytes, markless, true, target);
            return;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    readBytes(bytes, markless, false, target);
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
    AdifLog log;
    readBytes(bytes, markless, false, {&log, nullptr});
    return log;
}

AdifLog AdifReader::readFile(const QString& path, const TextEncoding& markless) {
    AdifLog log;
    readPath(path, markless, {&log, nullptr});
    return log;
}

void AdifReader::stream(QByteArrayView bytes, AdifRecordStream& stream,
                        const TextEncoding& markless) {
    readBytes(bytes, markless, false, {nullptr, &stream});
}

void AdifReader::streamMapped(QByteArrayView mapped, AdifRecordStream& stream,
                              const TextEncoding& markless) {
    readBytes(mapped, markless, true, {nullptr, &stream});
}

void AdifReader::streamFile(const QString& path, AdifRecordStream& stream,
                            const TextEncoding& markless) {
    readPath(path, markless, {nullptr, &stream});
}

} // namespace ravenquay
