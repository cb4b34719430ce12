#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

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
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString fixture(const char* name) {
    return QStringLiteral(RAVENQUAY_FIXTURES "/") + QString::fromUtf8(name);
}

ravenquay::LineList lines(const QStringList& list) {
    ravenquay::LineList out;
    for (const QString& s : list)
        out.addLine(s);
    return out;
}

namespace {
constexpr int kNobody = 65534;
}

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QByteArray& input, User user) {
    QProcess process;
#if defined(Q_OS_UNIX)
    if (user == User::Unprivileged && ::geteuid() == 0)
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                  QStringLiteral("--regid=%1").arg(kNobody),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                          arguments);
    else
#endif
        process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {-1, process.readAllStandardOutput(), process.readAllStandardError()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

Unprivileged::Unprivileged() {
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) {
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
            throw std::runtime_error("cannot act as nobody");
        dropped_ = true;
    }
#endif
}

Unprivileged::~Unprivileged() {
#if defined(Q_OS_UNIX)
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
        std::abort();
#endif
}

} // namespace testsupport
