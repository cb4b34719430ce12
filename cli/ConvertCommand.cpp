#include "ConvertCommand.h"

#include "BatchRunner.h"
#include "Failure.h"
#include "LogConversion.h"
#include "LogSource.h"
#include "ModeTable.h"
#include "TextEncoding.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace ravenquay {

namespace {

constexpr char kProgram[] = "ravenquay-convert";

struct Options {
    bool listener = false;
    bool reference = false;
    bool adif3 = false;
    std::optional<QString> modes;
    std::optional<TextEncoding> encoding;
    QString output;
    std::optional<QString> folder;
    QStringList logs;
};

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void fail(std::FILE* err, const QString& subject, const QString& message) {
    print(err, QStringLiteral("%1: %2: %3\n").arg(QLatin1StringView(kProgram), subject, message));
}

// DIR/<the log's name without its last extension>.adi; standard input is "stdin".
QString batchOutput(const QString& folder, const QString& log) {
    const QString base = log == u"-" ? QStringLiteral("stdin") : QFileInfo(log).completeBaseName();
    return QDir(folder).filePath(base + QStringLiteral(".adi"));
}

LogSource openLog(const QString& name, std::FILE* in) {
    return name == u"-" ? LogSource::standardInput(in) : LogSource::file(name);
}

} // namespace

QString ConvertCommand::usage() {
    return QStringLiteral(
        "Usage: ravenquay-convert [options] [-o FILE] LOG\n"
        "       ravenquay-convert [options] -d DIR LOG...\n"
        "Converts the QSO lines of the Cabrillo log LOG into an ADIF file; LOG \"-\" is\n"
        "standard input.\n"
        "\n"
        "  --swl            short-wave listener record layout\n"
        "  --reference      a Swiss canton or IOTA reference may follow the sent exchange\n"
        "  --adif3          write ADIF 3.1.4 records that strict readers accept\n"
        "  --modes FILE     mode table (default: the first MODE.txt beside the program,\n"
        "                   in the user's config folder, or installed with the program)\n"
        "  --encoding NAME  read a log without a byte-order mark in the code page NAME\n"
        "                   (windows-1251, ISO-8859-2, Shift_JIS ...); by default UTF-8,\n"
        "                   or the legacy code page a log that is not UTF-8 was written in\n"
        "  -o FILE          write the ADIF file to FILE (default, or \"-\": standard output)\n"
        "  -d DIR           convert every LOG into DIR/<LOG's name without extension>.adi,\n"
        "                   on every core; a log that fails writes nothing, the others go on\n"
        "  --help           show this text\n"
        "  --version        show the version\n");
}

ConvertCommand::ExitStatus ConvertCommand::run(const QStringList& arguments,
                                               const QString& programDir, std::FILE* out,
                                               std::FILE* err, std::FILE* in) {
    Options options;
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
            print(out, QStringLiteral("%1 %2\nLicense %3: GNU GPL version 3 or later "
                                      "<https://www.gnu.org/licenses/gpl-3.0.html>\n")
                           .arg(QLatin1StringView(kProgram), QLatin1StringView(kFileVersion),
                                QLatin1StringView(kLicense)));
            return ExitStatus::Success;
        } else if (!optionsEnded && arg == u"--swl") {
            options.listener = true;
        } else if (!optionsEnded && arg == u"--reference") {
            options.reference = true;
        } else if (!optionsEnded && arg == u"--adif3") {
            options.adif3 = true;
        } else if (!optionsEnded && (arg == u"--modes" || arg == u"-o" || arg == u"-d")) {
            const std::optional<QString> v = value();
            if (!v)
                return usageError(QStringLiteral("%1 needs a %2 name")
                                      .arg(arg, arg == u"-d" ? QStringLiteral("folder")
                                                             : QStringLiteral("file")));
            if (arg == u"--modes")
                options.modes = *v;
            else if (arg == u"-o")
                options.output = *v;
            else
                options.folder = *v;
        } else if (!optionsEnded && arg.startsWith(u"--modes=")) {
            options.modes = arg.sliced(8);
        } else if (!optionsEnded && (arg == u"--encoding" || arg.startsWith(u"--encoding="))) {
            const std::optional<QString> v =
                arg == u"--encoding" ? value() : std::optional<QString>(arg.sliced(11));
            if (!v)
                return usageError(QStringLiteral("--encoding needs a code page name"));
            options.encoding = TextEncoding::fromName(*v);
            if (!options.encoding)
                return usageError(QStringLiteral("unknown encoding %1").arg(*v));
        } else if (!optionsEnded && arg.startsWith(u'-') && arg != u"-") {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else {
            options.logs.append(arg);
        }
    }
    if (options.logs.isEmpty())
        return usageError(QStringLiteral("no LOG given"));
    if (options.folder && !options.output.isEmpty())
        return usageError(QStringLiteral("-o and -d cannot be used together"));
    if (!options.folder && options.logs.size() > 1)
        return usageError(QStringLiteral("several LOGs need -d DIR"));
    if (options.logs.count(QStringLiteral("-")) > 1)
        return usageError(QStringLiteral("standard input can be read only once"));

    std::vector<BatchRunner::Job> jobs;
    if (options.folder) {
        // Two logs must not write the same file, whatever the order they end in.
        QStringList outputs;
        for (const QString& log : options.logs) {
            const QString output = batchOutput(*options.folder, log);
            for (qsizetype k = 0; k < outputs.size(); ++k)
#ifdef Q_OS_WIN
                if (outputs[k].compare(output, Qt::CaseInsensitive) == 0)
#else
                if (outputs[k] == output)
#endif
                    return usageError(QStringLiteral("%1 and %2 would both write %3")
                                          .arg(options.logs[k], log, output));
            outputs.append(output);
        }
    }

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

    const ConversionOptions conversionOptions{options.listener, options.reference};
    const LogConversion::Format format =
        options.adif3 ? LogConversion::Format::Adif3 : LogConversion::Format::Classic;
    if (options.folder) {
        bool failed = false;
        for (const QString& log : options.logs) {
            try {
                jobs.push_back({openLog(log, in), batchOutput(*options.folder, log)});
            } catch (const Failure& failure) {
                fail(err, log, failure.message());
                failed = true;
            }
        }
        const BatchRunner batch(modes, conversionOptions, format, options.encoding);
        const bool allWell = batch.run(jobs, [err](const QString& subject, const QString& message) {
            fail(err, subject, message);
        });
        return allWell && !failed ? ExitStatus::Success : ExitStatus::Failure;
    }

    std::optional<LogSource> log;
    try {
        log = openLog(options.logs.front(), in);
    } catch (const Failure& failure) {
        fail(err, options.logs.front(), failure.message());
        return ExitStatus::Failure;
    }
    LogConversion conversion(modes, conversionOptions, format, options.encoding, true);
    std::optional<LogConversion::Problem> problem = conversion.scan(*log);
    if (!problem) {
        // The second pass streams the records into the output: the file is
        // replaced only at commit, standard output is written as they come.
        if (options.output.isEmpty() || options.output == u"-") {
            problem = conversion.writeTo(out);
        } else {
            try {
                TextFileWriter file(options.output);
                problem = conversion.writeTo(file, options.output);
                if (!problem)
                    file.commit();
            } catch (const Failure& failure) {
                problem = LogConversion::Problem{options.output, failure.message()};
            }
        }
    }
    if (problem) {
        fail(err, problem->subject, problem->message);
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}

} // namespace ravenquay
