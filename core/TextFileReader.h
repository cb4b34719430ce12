#pragma once

#include "LineList.h"

#include <QByteArrayView>
#include <QString>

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
    // cannot be opened or read.
    static LineList readFile(const QString& path);

    static QString decode(QByteArrayView bytes);
    static LineList splitLines(QString text);
    static LineList decodeLines(QByteArrayView bytes) { return splitLines(decode(bytes)); }

    // The message of a file that cannot be opened, shared with the other readers.
    static QString openFailureMessage(const QString& path, const QString& reason);
};

} // namespace ravenquay
