#include "ConvertCommand.h"

#include "ConversionRun.h"
#include "Failure.h"
#include "LineList.h"
#include "ModeTable.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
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

} // namespace

QString ConvertCommand::usage() {
    return QStringLiteral(
        "Usage: ravenquay-convert [--swl] [--reference] [--modes FILE] [-o FILE] LOG\n"
        "Converts the QSO lines of the Cabrillo log LOG into an ADIF file.\n"
        "\n"
        "  --swl          short-wave listener record layout\n"
        "  --reference    a Swiss canton or IOTA reference may follow the sent exchange\n"
        "  --modes FILE   mode table (default: MODE.txt beside the program, if present)\n"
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
        fail(err, options.modes.value_or(QString::fromUtf16(ModeTable::kFileName.utf16(),
                                                            ModeTable::kFileName.size())),
             failure.message());
        return ExitStatus::Failure;
    }

    LineList adif;
    try {
        const LineList log = TextFileReader::readFile(options.log);
        ConversionState state;
        ConversionRun::run(log, state, modes,
                           ConversionOptions{options.listener, options.reference}, adif);
    } catch (const Failure& failure) {
        fail(err, options.log, failure.message());
        return ExitStatus::Failure;
    }

    const bool toStdout = options.output.isEmpty() || options.output == u"-";
    try {
        if (toStdout) {
            const QByteArray bytes = TextFileWriter::encode(adif);
            if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) !=
                    static_cast<size_t>(bytes.size()) ||
                std::fflush(out) != 0)
                throw Failure(QStringLiteral("Cannot write to standard output"));
        } else {
            TextFileWriter::writeFile(options.output, adif);
        }
    } catch (const Failure& failure) {
        fail(err, toStdout ? QStringLiteral("-") : options.output, failure.message());
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}

} // namespace ravenquay
