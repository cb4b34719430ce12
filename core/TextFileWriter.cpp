/*
 * Writes lines in the system encoding, each ended by CR LF, and puts the result in place of the
 * target only on commit. Lines collect in a memory buffer that is written out whenever it grows
 * large. Callers construct, add lines and then commit; destruction without a commit discards the
 * output. Failures to open, write or commit are thrown as Failure.
 */
#include "TextFileWriter.h"

#include "Failure.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ravenquay {

namespace {

// Tested after a line is added, so the buffer can exceed this by part of a line.
constexpr qsizetype kFlushSize = 1 << 20;

// Grows the buffer to the encoder's upper bound plus two bytes for CR LF, then cuts it back to
// what was really written.
void appendEncoded(QStringEncoder& encoder, QByteArray& buffer, QStringView line) {
    const qsizetype used = buffer.size();
    buffer.resize(used + encoder.requiredSpace(line.size()) + 2);
    char* end = encoder.appendToBuffer(buffer.data() + used, line);
    *end++ = '\r';
    *end++ = '\n';
    buffer.resize(end - buffer.constData());
}

} // namespace

bool TextFileWriter::systemCodePageIsUtf8() {
#ifdef Q_OS_WIN
    return GetACP() == CP_UTF8;
#else
    return true;
#endif
}

QString TextFileWriter::createFailureMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

TextFileWriter::TextFileWriter(const QString& path)
    : path_(path), file_(path),
      encoder_(QStringConverter::System, QStringConverter::Flag::Stateless),
      markPending_(systemCodePageIsUtf8()) {
    if (QFileInfo(path).isDir())
        throw Failure(createFailureMessage(path, QStringLiteral("Is a directory")));
    if (!file_.open(QIODevice::WriteOnly))
        throw Failure(createFailureMessage(path, file_.errorString()));
}

TextFileWriter::~TextFileWriter() {
    // Not committed: the temporary file goes, the old target stays untouched.
    if (file_.isOpen())
        file_.cancelWriting();
}

void TextFileWriter::addLine(QStringView line) {
    // The mark waits for the first line, so a file without lines stays empty.
    if (markPending_) {
        buffer_.append("\xEF\xBB\xBF");
        markPending_ = false;
    }
    appendEncoded(encoder_, buffer_, line);
    if (buffer_.size() >= kFlushSize)
        flush();
}

void TextFileWriter::flush() {
    if (buffer_.isEmpty())
        return;
    // A short write counts as a failure too; the buffer is emptied only once all of it is written.
    if (file_.write(buffer_) != buffer_.size())
        throw Failure(createFailureMessage(path_, file_.errorString()));
    buffer_.resize(0);
}

// Lines below the flush size may still be waiting, so they go out first. Committing closes the
// file, which leaves the destructor nothing to cancel.
void TextFileWriter::commit() {
    flush();
    if (!file_.commit())
        throw Failure(createFailureMessage(path_, file_.errorString()));
}

void TextFileWriter::writeFile(const QString& path, const LineList& lines) {
    // If a line fails, the writer's destructor drops the partial output during unwinding.
    TextFileWriter writer(path);
    for (qsizetype i = 0; i < lines.size(); ++i)
        writer.addLine(lines.at(i));
    writer.commit();
}

// Builds in memory the same bytes that writeFile puts in a file, including no mark for an empty
// list.
QByteArray TextFileWriter::encode(const LineList& lines) {
    QByteArray out;
    if (lines.isEmpty())
        return out;
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    if (systemCodePageIsUtf8())
        out.append("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < lines.size(); ++i)
        appendEncoded(encoder, out, lines.at(i));
    return out;
}

} // namespace ravenquay
