// TextFileWriter: the lines encoded into an AtomicFile, put in place when all is written.
#include "TextFileWriter.h"

#include "Failure.h"

#include <QDir>
#include <QFileInfo>

namespace ravenquay {

QString TextFileWriter::createFailureMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

TextFileWriter::TextFileWriter(const QString& path)
    : path_(path), file_(path), encoder_([this](QByteArrayView bytes) { write(bytes); }) {
    if (QFileInfo(path).isDir())
        throw Failure(createFailureMessage(path, QStringLiteral("Is a directory")));
    // The encoder hands over blocks of a megabyte: a second buffer would only copy them.
    if (!file_.open())
        throw Failure(createFailureMessage(path, file_.errorString()));
}

// Not committed: the temporary file goes, the old target stays untouched.
TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::addLine(QStringView line) {
    encoder_.addLine(line);
}

void TextFileWriter::write(QByteArrayView bytes) {
    if (!file_.write(bytes))
        throw Failure(createFailureMessage(path_, file_.errorString()));
}

void TextFileWriter::addEncoded(QByteArrayView bytes) {
    encoder_.flush();
    write(bytes);
}

void TextFileWriter::commit() {
    encoder_.flush();
    if (!file_.commit())
        throw Failure(createFailureMessage(path_, file_.errorString()));
}

void TextFileWriter::finish() {
    encoder_.flush();
    if (!file_.finish())
        throw Failure(createFailureMessage(path_, file_.errorString()));
}

void TextFileWriter::publish() {
    if (!file_.publish())
        throw Failure(createFailureMessage(path_, file_.errorString()));
}

void TextFileWriter::writeFile(const QString& path, const LineList& lines) {
    TextFileWriter writer(path);
    for (qsizetype i = 0; i < lines.size(); ++i)
        writer.addLine(lines.at(i));
    writer.commit();
}

QByteArray TextFileWriter::encode(const LineList& lines) {
    QByteArray out;
    TextEncoder encoder([&out](QByteArrayView bytes) { out.append(bytes); });
    for (qsizetype i = 0; i < lines.size(); ++i)
        encoder.addLine(lines.at(i));
    encoder.flush();
    return out;
}

} // namespace ravenquay
