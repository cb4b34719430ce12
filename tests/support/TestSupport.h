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

// The bytes the program saves for these lines, each ending in CR LF: UTF-8
// after a mark where the system's code page is UTF-8, Windows' ANSI code page
// without a mark there.
QByteArray savedBytes(const QStringList& lines);
// A golden ADIF fixture as the program saves it on this system: the files
// hold the UTF-8 bytes (ASCII after the mark).
QByteArray savedFixture(const char* name);
ravenquay::LineList lines(const QStringList& list);

// Runs a program to its end, as a script would, with input on its standard
// input: exit status (-1 when it crashed or hung), standard output and
// standard error, its lines ending in LF on every system. An unprivileged run, when the tests run
// as the superuser, is made as the user nobody (uid and gid 65534), whom permissions stop.
struct ProcessResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
enum class User { Current, Unprivileged };
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input = {}, User user = User::Current);

// The system's reason, as QFile reports it, for a file that does not exist or
// one whose folder does not exist.
enum class Missing { File, Folder };
QString missingReason(Missing what);

#if defined(Q_OS_WIN)
// While it lives, the file is held open without sharing, as a program that
// keeps its log locked does: nobody else can open it.
class LockedFile {
public:
    explicit LockedFile(const QString& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

private:
    void* handle_;
};
#endif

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
