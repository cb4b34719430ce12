// TextFileReader: the mark or code page chosen, the bytes decoded and cut into lines.
#include "TextFileReader.h"

#include "CharsetGuesser.h"
#include "Failure.h"
#include "IcuDecoder.h"
#include "TextEncoder.h"
#include "TextLineReader.h"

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

QString decodeUtf16(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // The decoder would keep a dangling odd byte as pending state and say
    // nothing: it is a broken character, shown as one.
    const bool odd = (bytes.size() % 2) != 0;
    QString text = decodeWith(encoding, odd ? bytes.first(bytes.size() - 1) : bytes);
    if (odd)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char m : mark)
        if (static_cast<unsigned char>(bytes[i++]) != m)
            return false;
    return true;
}

// Every line goes straight into one buffer, reserved up front: never more
// characters than bytes, and about one line per few dozen bytes in a log.
LineList collect(TextLineReader& reader) {
    constexpr qint64 kTypicalLineBytes = 32;
    const qint64 size = reader.sizeHint();
    LineList lines;
    lines.reserve(static_cast<qsizetype>(size / kTypicalLineBytes + 16),
                  static_cast<qsizetype>(size + 1));
    QStringView line;
    while (reader.next(line))
        lines.addLine(line);
    return lines;
}

} // namespace

QString TextFileReader::openFailureMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

TextFileReader::Mark TextFileReader::detectMark(QByteArrayView head) noexcept {
    if (startsWith(head, {0xEF, 0xBB, 0xBF}))
        return {QStringConverter::Utf8, 3};
    if (startsWith(head, {0xFF, 0xFE}))
        return {QStringConverter::Utf16LE, 2};
    if (startsWith(head, {0xFE, 0xFF}))
        return {QStringConverter::Utf16BE, 2};
    return {QStringConverter::System, 0};
}

QString TextFileReader::decode(QByteArrayView bytes) {
    const Mark mark = detectMark(bytes);
    bytes = bytes.sliced(mark.length);
    if (mark.encoding == QStringConverter::Utf16LE || mark.encoding == QStringConverter::Utf16BE)
        return decodeUtf16(mark.encoding, bytes);
    if (mark.length == 0 && TextEncoder::systemCodePageIsUtf8()) {
        const qsizetype nul = bytes.indexOf('\0');
        QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = check.decode(nul >= 0 ? bytes.first(nul) : bytes);
        Q_UNUSED(decoded);
        if (check.hasError()) {
            IcuDecoder decoder(CharsetGuesser::guessBytes(bytes).icuName());
            QString text(IcuDecoder::requiredSpace(bytes.size()), Qt::Uninitialized);
            char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
            text.truncate(decoder.decode(bytes, begin, true) - begin);
            return text;
        }
    }
    return decodeWith(mark.encoding, bytes);
}

LineList TextFileReader::splitLines(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);

    std::vector<LineList::Span> spans;
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i];
        if (c == u'\r' || c == u'\n') {
            spans.push_back({start, i - start});
            i += (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        spans.push_back({start, n - start});
    return LineList(std::move(text), std::move(spans));
}

LineList TextFileReader::readFile(const QString& path, const TextEncoding& markless) {
    TextLineReader reader(path, markless);
    LineList lines = collect(reader);
    if (!reader.malformed())
        return lines;
    lines = LineList();
    TextLineReader again(path, CharsetGuesser::guessFile(path));
    return collect(again);
}

LineList TextFileReader::decodeLines(QByteArrayView bytes, const TextEncoding& markless) {
    TextLineReader reader(bytes, TextLineReader::kChunkBytes, markless);
    LineList lines = collect(reader);
    if (!reader.malformed())
        return lines;
    lines = LineList();
    TextLineReader again(bytes, TextLineReader::kChunkBytes, CharsetGuesser::guessBytes(bytes));
    return collect(again);
}

} // namespace ravenquay
