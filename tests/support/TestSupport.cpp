/*
 * Gives the tests readable failure output, byte-exact files, child processes and reduced
 * permissions. The expected bytes and system messages differ by platform, and those differences
 * are settled here so that a test can compare with one value. File and lock helpers throw when the
 * system refuses, whereas a child process that fails is reported in its result. Permissions can be
 * lowered for one child process or, for the life of an object, for the test process itself.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

// GoogleTest finds PrintTo by argument-dependent lookup, so each overload must stand in the
// namespace of the type it prints.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
void PrintTo(QStringView s, std::ostream* os) {
    *os << '"' << s.toString().toStdString() << '"';
}
void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << b.toHex(' ').toStdString();
}
QT_END_NAMESPACE

namespace ravenquay {
void PrintTo(const LineList& lines, std::ostream* os) {
    *os << "{";
    for (qsizetype i = 0; i < lines.size(); ++i)
        *os << (i ? ", " : "") << '"' << lines.at(i).toString().toStdString() << '"';
    *os << "}";
}
} // namespace ravenquay

namespace testsupport {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The write is tried only after a successful open, and a short write counts as failure.
    // Opening this way empties an existing file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString fixture(const char* name) {
    return QStringLiteral(RAVENQUAY_FIXTURES "/") + QString::fromUtf8(name);
}

QByteArray savedBytes(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLocal8Bit() + "\r\n";
#if defined(Q_OS_WIN)
    return text;
#else
    // No lines give no bytes at all, not a lone mark. The single line "a" gives EF BB BF 61 0D 0A.
    return text.isEmpty() ? text : "\xEF\xBB\xBF" + text;
#endif
}

QByteArray savedFixture(const char* name) {
    const QByteArray bytes = readBytes(fixture(name));
#if defined(Q_OS_WIN)
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
#else
    return bytes;
#endif
}

ravenquay::LineList lines(const QStringList& list) {
    ravenquay::LineList out;
    for (const QString& s : list)
        out.addLine(s);
    return out;
}

namespace {
constexpr int kNobody = 65534;

// Starts program; false when the system could not start it at all.
bool startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                  [[maybe_unused]] User user) {
#if defined(Q_OS_UNIX)
    // Only the child changes its ids. What QProcess starts is then setpriv, so a program that
    // setpriv cannot run shows up as setpriv's exit status and error text, not as a failed start.
    // The "--" keeps the program's arguments from being read as setpriv's options.
    if (user == User::Unprivileged && ::geteuid() == 0)
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                  QStringLiteral("--regid=%1").arg(kNobody),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                          arguments);
    else
#endif
        process.start(program, arguments);
    return process.waitForStarted(30000);
}

} // namespace

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input, User user) {
    QProcess process;
    // Wine has been seen, rarely and under load, to fail a process start that
    // works at once when asked again: nothing of the program has run then.
    for (int attempt = 1; !startProcess(process, program, arguments, user); ++attempt) {
        // Gives up at the third failure. Any other error, such as a timeout of the wait, is not
        // retried, because the program may already be running and would run twice.
        if (attempt == 3 || process.error() != QProcess::FailedToStart)
            return {-1, {}, "[not started: " + process.errorString().toUtf8() + "]\n"};
        std::fprintf(stderr, "[%s did not start (%s), asking again]\n", qPrintable(program),
                     qPrintable(process.errorString()));
    }
    process.write(input);
    // Closes the channel once the input is written; without it a program that reads to the end of
    // its input would wait until the time limit.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(120000);
    QByteArray err = process.readAllStandardError();
#if defined(Q_OS_WIN)
    err.replace("\r\n", "\n"); // standard error is a text stream there
#endif
    QByteArray out = process.readAllStandardOutput();
    // A non-zero exit code is still a normal end and is passed on. Below, the cast to uint makes a
    // negative code readable: -1073741819 prints as 0xc0000005.
    if (finished && process.exitStatus() == QProcess::NormalExit)
        return {process.exitCode(), out, err};
    // Said in err, so that a failing comparison shows why the program ended.
    err += QStringLiteral("[%1, exit code 0x%2]\n")
               .arg(finished ? process.errorString() : QStringLiteral("no end in 120 s"))
               .arg(static_cast<uint>(process.exitCode()), 0, 16)
               .toUtf8();
    // Both outputs have been read by now, so what a hanging program printed is kept.
    if (!finished)
        process.kill();
    return {-1, out, err};
}

QString missingReason(Missing what) {
#if defined(Q_OS_WIN)
    return qt_error_string(what == Missing::File ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
#else
    Q_UNUSED(what);
    // One text serves both cases, as Unix reports a missing file and a missing folder with the
    // same error.
    return QStringLiteral("No such file or directory");
#endif
}

#if defined(Q_OS_WIN)
LockedFile::LockedFile(const QString& path)
    : handle_(::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // The destructor does not run when a constructor throws, so it only ever closes a valid
    // handle.
    if (handle_ == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot lock " + path.toStdString());
}

LockedFile::~LockedFile() {
    ::CloseHandle(handle_);
}
#endif

Unprivileged::Unprivileged() {
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
            throw std::runtime_error("cannot act as nobody");
        dropped_ = true;
    }
#endif
}

Unprivileged::~Unprivileged() {
#if defined(Q_OS_UNIX)
    // The reverse order, as only the restored superuser may take the group back. A destructor must
    // not throw, and going on would run later tests with the wrong rights, hence the abort.
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
        std::abort();
#endif
}

} // namespace testsupport
