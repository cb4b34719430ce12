// LogSource: a log to convert, a file or standard input held in memory.
#pragma once

#include "TextEncoding.h"
#include "TextLineReader.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdio>
#include <memory>

namespace ravenquay {

// A log to convert: a file, or standard input ("-"), which can be read only
// once and is therefore held in memory for the converter's two passes.
class LogSource {
public:
    static LogSource file(QString path);
    // Reads in to its end; throws Failure "Cannot read standard input. <reason>".
    static LogSource standardInput(std::FILE* in);

    // As the user named it: the path, or "-".
    const QString& name() const noexcept { return name_; }

    // A reader over the log's lines; throws like TextLineReader.
    std::unique_ptr<TextLineReader> lines(const TextEncoding& markless) const;
    // The log's bytes, not yet opened (a file is opened by the caller).
    std::unique_ptr<QIODevice> device() const;
    // The legacy code page of a log that is not UTF-8.
    TextEncoding guessLegacy() const;
    // Its size in bytes; 0 when a file cannot be read.
    qint64 size() const;
    // Standard input's bytes as read; null for a file.
    const QByteArray* heldBytes() const noexcept { return bytes_.get(); }

private:
    explicit LogSource(QString name) : name_(std::move(name)) {}

    QString name_;
    std::shared_ptr<const QByteArray> bytes_; // standard input only
};

} // namespace ravenquay
