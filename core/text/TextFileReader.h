// TextFileReader: text files read the way the program reads every text it is given.
#pragma once

#include "LineList.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

namespace ravenquay {

// Reads text files the way the program reads every text it is given (logs and
// the mode table): a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that
// encoding and is skipped; without one the bytes are in the system's 8-bit code
// page. Where that code page is UTF-8 (Linux, macOS) but the text is not, the
// text was written on Windows in a legacy code page: it is read in the one
// CharsetGuesser finds, so that no letter is lost. Invalid sequences become
// U+FFFD. Lines end at CR LF, lone CR or lone LF; a final break adds no empty
// line; the text ends at its first NUL character.
class TextFileReader {
public:
    // Throws Failure "Cannot open file \"<full path>\". <reason>" when the file
    // cannot be opened or read. Reads, decodes and splits in one pass (see
    // TextLineReader) into one buffer; a text that is not UTF-8 where it should
    // be takes a second. markless, when not the system's code page, is used for
    // a text without a mark, no questions asked.
    static LineList readFile(const QString& path, const TextEncoding& markless = {});
    static LineList decodeLines(QByteArrayView bytes, const TextEncoding& markless = {});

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
