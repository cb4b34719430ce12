#pragma once

#include "LineList.h"

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

namespace ravenquay {

// Reads text files the way the program reads every text it is given (logs and
// the mode table): a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that
// encoding and is skipped; without one the bytes are in the system's 8-bit code
// page (UTF-8 on Linux and macOS), invalid sequences become U+FFFD. Lines end
// at CR LF, lone CR or lone LF; a final break adds no empty line; the text ends
// at its first NUL character.
class TextFileReader {
public:
    // Throws Failure "Cannot open file \"<full path>\". <reason>" when the file
    // cannot be opened or read. Reads, decodes and splits in one pass (see
    // TextLineReader) into one buffer.
    static LineList readFile(const QString& path);
    static LineList decodeLines(QByteArrayView bytes);

    // The same rules in two plain steps, the whole text at once: slower, and kept
    // as the yardstick the one-pass reading is checked against.
    static QString decode(QByteArrayView bytes);
    static LineList splitLines(QString text);

    // The encoding that the first bytes select, and the length of their mark.
    struct Mark {
        QStringConverter::Encoding encoding;
        qsizetype length;
    };
    static Mark detectMark(QByteArrayView head) noexcept;

    // The message of a file that cannot be opened, shared with the other readers.
    static QString openFailureMessage(const QString& path, const QString& reason);
};

} // namespace ravenquay
