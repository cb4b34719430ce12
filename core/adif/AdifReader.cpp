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

AdifLog readAdi(QByteArrayView bytes, const TextEncoding& encoding) {
    AdifValueDecoder decoder(encoding);
    AdiParser parser(bytes, decoder);
    return parser.parse(encoding.name());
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
    const TextFileReader::Mark mark = TextFileReader::detectMark(bytes);
    const bool utf16 =
        mark.encoding == QStringConverter::Utf16LE || mark.encoding == QStringConverter::Utf16BE;
    if (utf16) {
        // Tags are found in bytes: a UTF-16 file is read as its UTF-8 form,
        // where its lengths (counted in characters) still hold.
        QStringDecoder decoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(bytes.sliced(mark.length));
        const QByteArray utf8 = text.toUtf8();
        if (isAdx(utf8))
            return AdxParser::parse(bytes);
        return readAdi(utf8, QStringConverter::Utf8);
    }
    if (isAdx(bytes))
        return AdxParser::parse(bytes);
    const QByteArrayView body = bytes.sliced(mark.length);
    if (mark.length > 0)
        return readAdi(body, QStringConverter::Utf8);
    if (!markless.isSystem())
        return readAdi(body, markless);
    if (AdifValueDecoder::isValidUtf8(body))
        return readAdi(body, QStringConverter::Utf8);
    return readAdi(body, CharsetGuesser::guessBytes(body));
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
            AdifLog log = read(
                QByteArrayView(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size)),
                markless);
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
