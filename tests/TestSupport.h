#pragma once

#include "LineList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Lets GoogleTest print Qt strings in failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(QStringView s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);
QT_END_NAMESPACE

namespace ravenquay {
void PrintTo(const LineList& lines, std::ostream* os);
}

namespace testsupport {
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
QString fixture(const char* name);
ravenquay::LineList lines(const QStringList& list);

// Runs a program to its end, as a script would: exit status (-1 when it
// crashed or hung), standard output and standard error.
struct ProcessResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
ProcessResult runProcess(const QString& program, const QStringList& arguments);
} // namespace testsupport
