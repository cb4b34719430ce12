// TextFileWriter: a text written the way the program saves ADIF files.
#pragma once

#include "AtomicFile.h"
#include "LineList.h"
#include "LineSink.h"
#include "TextEncoder.h"

#include <QByteArray>
#include <QString>

namespace ravenquay {

// Writes a text the way the program saves ADIF files: in the system's 8-bit
// code page, with a UTF-8 mark only when that code page is UTF-8 (always so on
// Linux and macOS) and the text is not empty, CR LF after every line. A
// character the code page cannot hold becomes U+FFFD (or the system's own
// replacement). The lines stream into the file through a small buffer. The
// target is replaced atomically: until commit() succeeds the old file stays as
// it was, and no temporary file is left behind. Failures carry the system's
// reason, those of the last write to the disk too.
class TextFileWriter final : public LineSink {
public:
    // Throws Failure "Cannot create file \"<full path>\". <reason>".
    explicit TextFileWriter(const QString& path);
    ~TextFileWriter() override;

    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Throws Failure like the constructor when the file cannot take the bytes.
    void addLine(QStringView line) override;
    // Appends bytes that TextEncoders made for this file (the first of them with
    // the mark), after the lines added so far. Throws like addLine.
    void addEncoded(QByteArrayView bytes);
    // Makes the file visible under its name once it is on disk; throws Failure
    // like the constructor.
    void commit();
    // The same in two steps, for many files that reach the disk together
    // (AtomicFile::syncFileSystem between them).
    void finish();
    void publish();

    static void writeFile(const QString& path, const LineList& lines);

    // The whole file's bytes for lines, for writers that are not files.
    static QByteArray encode(const LineList& lines);
    static bool systemCodePageIsUtf8() { return TextEncoder::systemCodePageIsUtf8(); }
    static QString createFailureMessage(const QString& path, const QString& reason);

private:
    void write(QByteArrayView bytes);

    QString path_;
    AtomicFile file_;
    TextEncoder encoder_;
};

} // namespace ravenquay
