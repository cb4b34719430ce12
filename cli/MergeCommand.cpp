// MergeCommand: the logbook and logs read, the merge run, its report written a line each.
#include "MergeCommand.h"

#include "AdifExport.h"
#include "AtomicFile.h"
#include "ConvertOptions.h"
#include "ErrnoText.h"
#include "Failure.h"
#include "FreedMemory.h"
#include "LogSource.h"
#include "LogbookMerge.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <optional>

namespace ravenquay {

namespace {

void say(std::FILE* err, const QString& subject, const QString& text) {
    const QByteArray bytes =
        QStringLiteral("ravenquay-convert: %1: %2\n").arg(subject, text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
    std::fflush(err);
}

// The logbook's bytes: mapped, unless the output replaces the same file (a
// system may refuse to replace a mapped file), then read.
class Logbook {
public:
    Logbook(const QString& path, bool replaced) : file_(path) {
        if (QFileInfo(path).isDir())
            throw Failure(
                TextFileReader::openFailureMessage(path, QStringLiteral("Is a directory")));
        if (!file_.open(QIODevice::ReadOnly))
            throw Failure(TextFileReader::openFailureMessage(path, file_.errorString()));
        const qint64 size = file_.size();
        if (!replaced && size > 0) {
            if (const uchar* mapped = file_.map(0, size)) {
                bytes_ = QByteArrayView(reinterpret_cast<const char*>(mapped),
                                        static_cast<qsizetype>(size));
                return;
            }
        }
        read_ = file_.readAll();
        if (file_.error() != QFileDevice::NoError)
            throw Failure(TextFileReader::openFailureMessage(path, file_.errorString()));
        bytes_ = read_;
        file_.close();
    }
    QByteArrayView bytes() const noexcept { return bytes_; }
    bool mapped() const noexcept { return read_.isNull() && !bytes_.isEmpty(); }

private:
    QFile file_;
    QByteArray read_;
    QByteArrayView bytes_;
};

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(a);
    const QFileInfo y(b);
    return x.exists() && y.exists() && x.canonicalFilePath() == y.canonicalFilePath();
}

// A log the merge takes whole, as lines.
LineList readLog(const LogSource& log, const ConvertOptions& options) {
    const TextEncoding markless = options.encoding.value_or(TextEncoding());
    if (log.name() != u"-")
        return TextFileReader::readFile(log.name(), markless);
    const std::unique_ptr<QIODevice> device = log.device();
    device->open(QIODevice::ReadOnly);
    return TextFileReader::decodeLines(device->readAll(), markless);
}

} // namespace

ConvertCommand::ExitStatus MergeCommand::run(const ConvertOptions& options, const ModeTable& modes,
                                             const ContestTable& contests, std::FILE* out,
                                             std::FILE* err, std::FILE* in) {
    const QString& logbookPath = *options.merge;
    const bool toFile = !options.toStandardOutput();
    LogbookMerge merge(modes, contests);
    // In place while the merge lasts: a big log is read a block at a time
    // after a first pass over it, so that its text is never held whole.
    std::deque<LogSource> sources;
    std::deque<LineList> logs;
    std::unique_ptr<Logbook> logbook;
    QString subject = logbookPath;
    try {
        for (const QString& name : options.logs) {
            subject = name;
            sources.push_back(name == u"-" ? LogSource::standardInput(in) : LogSource::file(name));
            AdifExport::Settings settings;
            settings.format = AdifExport::Format::Adif3;
            settings.encoding = options.encoding;
            settings.inBlocks = true;
            // The merge converts every line and names the one that fails.
            settings.checkLines = false;
            AdifExport scan(modes, contests, settings);
            if (const std::optional<AdifExport::Problem> problem = scan.scan(sources.back())) {
                say(err, problem->subject, problem->message);
                return ConvertCommand::ExitStatus::Failure;
            }
            if (scan.goesInBlocks()) {
                merge.addLog(sources.back(), scan.encoding(), scan.markLength(), scan.header(),
                             name);
                continue;
            }
            logs.push_back(readLog(sources.back(), options));
            merge.addLog(logs.back(), name);
        }
        subject = logbookPath;
        logbook =
            std::make_unique<Logbook>(logbookPath, toFile && sameFile(logbookPath, options.output));
        // The merge frees each stage's tables before it builds the next: its
        // peak is that of one stage only if what is freed goes back.
        FreedMemory::returnToSystem();
        merge.merge(logbook->bytes(), logbookPath, logbook->mapped());
    } catch (const Failure& failure) {
        // A log's failure names the log and its line already.
        const QString& message = failure.message();
        for (const QString& name : options.logs)
            if (message.startsWith(name + u':')) {
                const QString rest = message.sliced(name.size());
                const qsizetype end = rest.indexOf(QStringLiteral(": "));
                say(err, name + rest.first(std::max<qsizetype>(end, 0)), rest.sliced(end + 2));
                return ConvertCommand::ExitStatus::Failure;
            }
        say(err, subject, message);
        return ConvertCommand::ExitStatus::Failure;
    }
    const std::vector<LogbookMerge::Message> messages = merge.messages();
    for (size_t i = options.quiet ? messages.size() - 1 : 0; i < messages.size(); ++i)
        say(err, messages[i].subject, messages[i].text);

    if (!toFile) {
        const bool written = merge.write([out](QByteArrayView bytes) {
            return std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) ==
                   static_cast<size_t>(bytes.size());
        });
        if (!written || std::fflush(out) != 0) {
            say(err, QStringLiteral("-"),
                QStringLiteral("Cannot write to standard output. %1").arg(errnoText(errno)));
            return ConvertCommand::ExitStatus::Failure;
        }
        return ConvertCommand::ExitStatus::Success;
    }
    AtomicFile file(options.output);
    if (!file.open() || !merge.write([&file](QByteArrayView bytes) { return file.write(bytes); }) ||
        !file.commit()) {
        say(err, options.output,
            TextFileWriter::createFailureMessage(options.output, file.errorString()));
        return ConvertCommand::ExitStatus::Failure;
    }
    return ConvertCommand::ExitStatus::Success;
}

} // namespace ravenquay
