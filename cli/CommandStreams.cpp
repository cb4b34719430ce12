// CommandStreams: the converter's lines written in the system's code page, and its messages'
// forms.
#include "CommandStreams.h"

#include "CheckReport.h"
#include "ErrnoText.h"

namespace ravenquay::cli {

// Turns messages and check findings into the lines users see, and picks the source a log name
// stands for. fail builds its line and hands it to print, which encodes and writes it;
// findingLines only returns text, which its caller prints.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Flushed at each call, so lines going to out and err keep their order even when out is
    // buffered.
    std::fflush(stream);
}

void fail(std::FILE* err, const QString& subject, const QString& message) {
    print(err, QStringLiteral("%1: %2: %3\n").arg(QLatin1StringView(kProgram), subject, message));
}

QString standardOutputFailure(int error) {
    return QStringLiteral("Cannot write to standard output. %1").arg(errnoText(error));
}

LogSource openLog(const QString& name, std::FILE* in) {
    return name == u"-" ? LogSource::standardInput(in) : LogSource::file(name);
}

QString findingLines(const QString& name, const CheckReport& report) {
    QString text;
    for (const CheckFinding& f : report.findingsInLineOrder())
        text += QStringLiteral("%1: %2:%3: %4: %5\n")
                    .arg(QLatin1StringView(kProgram), name)
                    .arg(f.line)
                    .arg(f.error ? QStringLiteral("error") : QStringLiteral("warning"), f.text);
    return text;
}

} // namespace ravenquay::cli
