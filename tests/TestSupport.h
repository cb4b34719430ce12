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

// Runs a program to its end, as a script would, with input on its standard
// input: exit status (-1 when it crashed or hung), standard output and
// standard error. An unprivileged run, when the tests run as the superuser,
// is made as the user nobody (uid and gid 65534), whom permissions stop.
struct ProcessResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
enum class User { Current, Unprivileged };
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input = {}, User user = User::Current);

// While it lives, this process acts as the user nobody for file permissions,
// when it runs as the superuser.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool dropped_ = false;
};
} // namespace testsupport
