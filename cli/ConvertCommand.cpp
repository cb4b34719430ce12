#include "ConvertCommand.h"

#include "BlockConversion.h"
#include "ConversionRun.h"
#include "Failure.h"
#include "LineList.h"
#include "ModeTable.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "TextLineReader.h"
#include "Version.h"

#include <optional>

namespace ravenquay {

namespace {

constexpr char kProgram[] = "ravenquay-convert";

struct Options {
    bool listener = false;
    bool reference = false;
    std::optional<QString> modes;
    QString output;
    QString log;
};

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void fail(std::FILE* err, const QString& subject, const QString& message) {
    print(err, QStringLiteral("%1: %2: %3\n").arg(QLatin1StringView(kProgram), subject, message));
}

QString standardOutputFailure() {
    return QStringLiteral("Cannot write to standard output");
}

void writeTo(std::FILE* out, QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) !=
        static_cast<size_t>(bytes.size()))
        throw Failure(standardOutputFailure());
}

struct LogShape {
    QStringConverter::Encoding encoding;
    qsizetype markLength;
    qint64 size;
};

// The first of the two passes over the log: the header values, and the
// frequency of every QSO line, the one thing a conversion can fail on. A log
// that fails is thus reported before any output is touched, and standard
// output, which cannot be taken back, gets all of a conversion or nothing.
LogShape scanLog(const QString& log, ConversionState& state) {
    TextLineReader reader(log);
    const LogShape shape{reader.encoding(), reader.markLength(), reader.sizeHint()};
    if (BlockConversion::suits(shape.encoding, shape.size)) {
        BlockConversion::scan(log, shape.encoding, shape.markLength, state);
        return shape;
    }
    QStringView line;
    while (reader.next(line)) {
        ConversionRun::scanHeaderLine(line, state);
        ConversionRun::checkLine(line);
    }
    return shape;
}

// Passes the records on and remembers whether the output failed, so that its
// failure is reported under its own name rather than the log's.
class OutputGuard final : public LineSink {
public:
    explicit OutputGuard(LineSink& target) : target_(target) {}
    void addLine(QStringView line) override {
        try {
            target_.addLine(line);
        } catch (const Failure&) {
            failed_ = true;
            throw;
        }
    }
    bool failed() const noexcept { return failed_; }

private:
    LineSink& target_;
    bool failed_ = false;
};

} // namespace

QString ConvertCommand::usage() {
    return QStringLiteral(
        "Usage: ravenquay-convert [--swl] [--reference] [--modes FILE] [-o FILE] LOG\n"
        "Converts the QSO lines of the Cabrillo log LOG into an ADIF file.\n"
        "\n"
        "  --swl          short-wave listener record layout\n"
        "  --reference    a Swiss canton or IOTA reference may follow the sent exchange\n"
        "  --modes FILE   mode table (default: the first MODE.txt beside the program,\n"
        "                 in the user's config folder, or installed with the program)\n"
        "  -o FILE        write the ADIF file to FILE (default, or \"-\": standard output)\n"
        "  --help         show this text\n"
        "  --version      show the version\n");
}

ConvertCommand::ExitStatus ConvertCommand::run(const QStringList& arguments,
                                               const QString& programDir, std::FILE* out,
                                               std::FILE* err) {
    Options options;
    bool haveLog = false;
    bool optionsEnded = false;
    const auto usageError = [err](const QString& why) {
        print(err, QStringLiteral("%1: %2\n").arg(QLatin1StringView(kProgram), why) + usage());
        return ExitStatus::Usage;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == u"--help") {
            print(out, usage());
            return ExitStatus::Success;
        } else if (!optionsEnded && arg == u"--version") {
            print(out, QStringLiteral("%1 %2\n").arg(QLatin1StringView(kProgram),
                                                     QLatin1StringView(kFileVersion)));
            return ExitStatus::Success;
        } else if (!optionsEnded && arg == u"--swl") {
            options.listener = true;
        } else if (!optionsEnded && arg == u"--reference") {
            options.reference = true;
        } else if (!optionsEnded && (arg == u"--modes" || arg == u"-o")) {
            const std::optional<QString> v = value();
            if (!v)
                return usageError(QStringLiteral("%1 needs a file name").arg(arg));
            if (arg == u"--modes")
                options.modes = *v;
            else
                options.output = *v;
        } else if (!optionsEnded && arg.startsWith(u"--modes=")) {
            options.modes = arg.sliced(8);
        } else if (!optionsEnded && arg.startsWith(u'-') && arg != u"-") {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else if (haveLog) {
            return usageError(QStringLiteral("only one LOG can be converted at a time"));
        } else {
            options.log = arg;
            haveLog = true;
        }
    }
    if (!haveLog)
        return usageError(QStringLiteral("no LOG given"));

    ModeTable modes;
    try {
        if (options.modes)
            modes.setLines(TextFileReader::readFile(*options.modes));
        else
            modes.LoadModeTable(programDir);
    } catch (const Failure& failure) {
        fail(err,
             options.modes.value_or(
                 QString::fromUtf16(ModeTable::kFileName.utf16(), ModeTable::kFileName.size())),
             failure.message());
        return ExitStatus::Failure;
    }

    ConversionState state;
    LogShape shape{};
    try {
        shape = scanLog(options.log, state);
    } catch (const Failure& failure) {
        fail(err, options.log, failure.message());
        return ExitStatus::Failure;
    }

    // The second pass streams the records into the output: the file is
    // replaced only at commit, standard output is written as they come.
    const bool toStdout = options.output.isEmpty() || options.output == u"-";
    const QString outputName = toStdout ? QStringLiteral("-") : options.output;
    std::optional<TextFileWriter> file;
    std::optional<TextEncoder> stream;
    try {
        if (toStdout)
            stream.emplace([out](QByteArrayView bytes) { writeTo(out, bytes); });
        else
            file.emplace(options.output);
        OutputGuard output(toStdout ? static_cast<LineSink&>(*stream) : *file);
        bool blockOutputFailed = false;
        const auto writeBlock = [&](QByteArrayView bytes) {
            try {
                if (toStdout)
                    writeTo(out, bytes);
                else
                    file->addEncoded(bytes);
            } catch (const Failure&) {
                blockOutputFailed = true;
                throw;
            }
        };
        const ConversionOptions conversionOptions{options.listener, options.reference};
        try {
            if (BlockConversion::suits(shape.encoding, shape.size)) {
                BlockConversion::run(options.log, shape.encoding, shape.markLength, state, modes,
                                     conversionOptions, writeBlock);
            } else {
                TextLineReader reader(options.log);
                ConversionRun::WriteAdifHeader(output);
                ConversionRun conversion(state, modes, conversionOptions);
                QStringView line;
                while (reader.next(line))
                    conversion.convertLine(line, output);
            }
        } catch (const Failure& failure) {
            if (output.failed() || blockOutputFailed)
                throw;
            // Only a log changed since the first pass gets here.
            fail(err, options.log, failure.message());
            return ExitStatus::Failure;
        }
        if (toStdout) {
            stream->flush();
            if (std::fflush(out) != 0)
                throw Failure(standardOutputFailure());
        } else {
            file->commit();
        }
    } catch (const Failure& failure) {
        fail(err, outputName, failure.message());
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}

} // namespace ravenquay
