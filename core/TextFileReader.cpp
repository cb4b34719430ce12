/*
 * Loads a whole file and turns its bytes into a LineList, or throws a Failure that names the full
 * path. A leading byte-order mark picks the encoding and is cut off before decoding. Lines are
 * kept as offset and length pairs into one text buffer, so no line is copied.
 */
#include "TextFileReader.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace ravenquay {

namespace {

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // Marks were already dealt with: a second mark is an ordinary character.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    return text;
}

// Five bytes, for example, give two UTF-16 units followed by U+FFFD.
QString decodeUtf16(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // The decoder would keep a dangling odd byte as pending state and say
    // nothing: it is a broken character, shown as one.
    const bool odd = (bytes.size() % 2) != 0;
    QString text = decodeWith(encoding, odd ? bytes.first(bytes.size() - 1) : bytes);
    if (odd)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

// Input shorter than the mark is no match, which also keeps the indexing in range. The bytes are
// compared as unsigned because a plain char may be negative from 0x80 up.
bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char m : mark)
        if (static_cast<unsigned char>(bytes[i++]) != m)
            return false;
    return true;
}

} // namespace

QString TextFileReader::openFailureMessage(const QString& path, const QString& reason) {
    // Both arguments go into one arg call, so a "%2" within the path is not taken for a
    // placeholder.
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

QString TextFileReader::decode(QByteArrayView bytes) {
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeWith(QStringConverter::Utf8, bytes.sliced(3));
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeUtf16(QStringConverter::Utf16LE, bytes.sliced(2));
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeUtf16(QStringConverter::Utf16BE, bytes.sliced(2));
    return decodeWith(QStringConverter::System, bytes);
}

LineList TextFileReader::splitLines(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);

    std::vector<LineList::Span> spans;
    // Taken after the truncation, which may move the text to another buffer.
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i];
        if (c == u'\r' || c == u'\n') {
            spans.push_back({start, i - start});
            // CR LF is stepped over as one break: "a\r\n\nb" gives the spans {0,1}, {3,0} and
            // {4,1}, the middle one an empty line.
            i += (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        spans.push_back({start, n - start});
    // Spans hold offsets, not pointers, so they remain valid when the text is moved.
    return LineList(std::move(text), std::move(spans));
}

LineList TextFileReader::readFile(const QString& path) {
    QFile file(path);
    // Tested before opening, so that a directory gets the same reason on every system.
    if (QFileInfo(path).isDir())
        throw Failure(openFailureMessage(path, QStringLiteral("Is a directory")));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(openFailureMessage(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; without this test a partly read file would pass
    // for a complete one.
    if (file.error() != QFileDevice::NoError)
        throw Failure(openFailureMessage(path, file.errorString()));
    return decodeLines(bytes);
}

} // namespace ravenquay
