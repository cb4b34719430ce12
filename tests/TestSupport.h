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
} // namespace testsupport
