// ConvertCommand: the tables loaded, then each way of running the converter (to ADIF, to Cabrillo,
// the check, the score).
#include "ConvertCommand.h"

#include "AdifExport.h"
#include "AtomicFile.h"
#include "BatchRunner.h"
#include "CabrilloCheck.h"
#include "CabrilloExport.h"
#include "ContestTable.h"
#include "ConvertOptions.h"
#include "CountryFile.h"
#include "ErrnoText.h"
#include "Failure.h"
#include "FileLocations.h"
#include "HeaderValues.h"
#include "LogScorer.h"
#include "LogSource.h"
#include "MergeCommand.h"
#include "ModeTable.h"
#include "ScoringTable.h"
#include "TextEncoder.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"

#include <QIODevice>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace ravenquay {

namespace {

constexpr char kProgram[] = "ravenquay-convert";

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void fail(std::FILE* err, const QString& subject, const QString& message) {
    print(err, QStringLiteral("%1: %2: %3\n").arg(QLatin1StringView(kProgram), subject, message));
}

// "Cannot write to standard output. <reason>"
QString standardOutputFailure(int error) {
    return QStringLiteral("Cannot write to standard output. %1").arg(errnoText(error));
}

void writeBytes(std::FILE* out, QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) !=
        static_cast<size_t>(bytes.size()))
        throw Failure(standardOutputFailure(errno));
}

// The second pass to standard output, written as the records come.
std::optional<AdifExport::Problem> writeToStandardOutput(AdifExport& conversion, std::FILE* out) {
    const QString name = QStringLiteral("-");
    try {
        TextEncoder stream([out](QByteArrayView bytes) { writeBytes(out, bytes); });
        if (std::optional<AdifExport::Problem> problem = conversion.write(
                stream, [out](QByteArrayView bytes) { writeBytes(out, bytes); }, name))
            return problem;
        stream.flush();
        if (std::fflush(out) != 0)
            throw Failure(standardOutputFailure(errno));
    } catch (const Failure& failure) {
        return AdifExport::Problem{name, failure.message()};
    }
    return std::nullopt;
}

LogSource openLog(const QString& name, std::FILE* in) {
    return name == u"-" ? LogSource::standardInput(in) : LogSource::file(name);
}

// The table named by --modes, else the first MODE.txt where files live.
std::optional<ModeTable> loadModes(const ConvertOptions& options, const QString& programDir,
                                   std::FILE* err) {
    ModeTable modes;
    try {
        if (options.modes)
            modes.setLines(TextFileReader::readFile(*options.modes));
        else
            modes.LoadModeTable(programDir);
    } catch (const Failure& failure) {
        fail(err, options.modes.value_or(ModeTable::kFileName.toString()), failure.message());
        return std::nullopt;
    }
    return modes;
}

// With --adif3 the contest tables where files live, in full or not at all,
// and the country file (--cty, else the one found, else none).
std::optional<ContestTable> loadContests(const ConvertOptions& options, const QString& programDir,
                                         std::FILE* err) {
    if (!options.adif3 && !options.cabrillo && !options.check && !options.score && !options.merge)
        return ContestTable();
    try {
        const FileLocations locations = FileLocations::forProgram(programDir);
        ContestTable contests = ContestTable::load(locations.contestTableFiles());
        if (const QString cty = options.cty.value_or(locations.countryFile()); !cty.isEmpty())
            contests.setCountryFile(std::make_shared<const CountryFile>(CountryFile::read(cty)));
        return contests;
    } catch (const Failure& failure) {
        print(err, QStringLiteral("%1: %2\n").arg(QLatin1StringView(kProgram), failure.message()));
        return std::nullopt;
    }
}

// What every log gets; inBlocks lets a big log be converted on every core.
AdifExport::Settings settingsOf(const ConvertOptions& options, bool inBlocks) {
    return {{options.listener, options.reference},
            options.adif3 ? AdifExport::Format::Adif3 : AdifExport::Format::Classic,
            options.encoding,
            inBlocks};
}

// -d: every log into a file of its own; a log that cannot be opened is
// reported and the others go on.
bool convertMany(const ConvertOptions& options, const ModeTable& modes,
                 const ContestTable& contests, std::FILE* err, std::FILE* in) {
    bool failed = false;
    std::vector<BatchRunner::Job> jobs;
    for (const QString& log : options.logs) {
        try {
            jobs.push_back({openLog(log, in), options.batchOutput(log)});
        } catch (const Failure& failure) {
            fail(err, log, failure.message());
            failed = true;
        }
    }
    const BatchRunner batch(modes, contests, settingsOf(options, false));
    const auto report = [err](const QString& subject, const QString& message) {
        fail(err, subject, message);
    };
    const bool allWell = batch.run(
        jobs, report, 0, options.quiet ? BatchRunner::Report() : BatchRunner::Report(report));
    return allWell && !failed;
}

// One log, in two passes: the first checks it, so a failing log writes
// nothing; the second streams the records into the output. A file is replaced
// only at commit, standard output is written as the records come.
bool convertOne(const ConvertOptions& options, const ModeTable& modes, const ContestTable& contests,
                std::FILE* out, std::FILE* err, std::FILE* in) {
    std::optional<LogSource> log;
    try {
        log = openLog(options.logs.front(), in);
    } catch (const Failure& failure) {
        fail(err, options.logs.front(), failure.message());
        return false;
    }
    AdifExport conversion(modes, contests, settingsOf(options, true));
    std::optional<AdifExport::Problem> problem = conversion.scan(*log);
    if (!problem && options.toStandardOutput()) {
        problem = writeToStandardOutput(conversion, out);
    } else if (!problem) {
        try {
            TextFileWriter file(options.output);
            problem = conversion.writeTo(file, options.output);
            if (!problem)
                file.commit();
        } catch (const Failure& failure) {
            problem = AdifExport::Problem{options.output, failure.message()};
        }
    }
    if (problem)
        fail(err, problem->subject, problem->message);
    else if (!options.quiet)
        for (const AdifExport::Warning& w : conversion.warnings())
            fail(err, w.subject, w.message);
    return !problem;
}

// The findings of a check as the converter prints them, "PROGRAM: NAME:LINE:
// error: TEXT", a line each.
QString findingLines(const QString& name, const CheckReport& report) {
    QString text;
    for (const CheckFinding& f : report.findingsInLineOrder())
        text += QStringLiteral("%1: %2:%3: %4: %5\n")
                    .arg(QLatin1StringView(kProgram), name)
                    .arg(f.line)
                    .arg(f.error ? QStringLiteral("error") : QStringLiteral("warning"), f.text);
    return text;
}

// The header table of the log check, where files live; nothing when it
// cannot be read.
std::optional<HeaderValues> loadHeaderValues(const QString& programDir, std::FILE* err) {
    HeaderValues values;
    try {
        values.readFile(FileLocations::forProgram(programDir).headerTableFile());
    } catch (const Failure& failure) {
        print(err, QStringLiteral("%1: %2\n").arg(QLatin1StringView(kProgram), failure.message()));
        return std::nullopt;
    }
    return values;
}

// The scoring tables where files live; nothing when one cannot be read.
std::optional<ScoringTable> loadScoring(const QString& programDir, std::FILE* err) {
    try {
        return ScoringTable::load(FileLocations::forProgram(programDir).scoringTableFiles());
    } catch (const Failure& failure) {
        print(err, QStringLiteral("%1: %2\n").arg(QLatin1StringView(kProgram), failure.message()));
        return std::nullopt;
    }
}

// Writes the log to path, replacing the file only once all is on disk; throws
// Failure naming the file.
void writeCabrillo(const QString& path, const CabrilloExport::Result& log) {
    AtomicFile file(path);
    if (!file.open() || !log.write([&file](QByteArrayView bytes) { return file.write(bytes); }) ||
        !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

// --cabrillo: each log into its Cabrillo log, every problem of a log reported
// and nothing written for it; the others go on. What is written is checked
// (CabrilloCheck) when header names the header table: its findings are the
// log's warnings. With scorer, a log the scoring table scores claims its score
// (CLAIMED-SCORE) unless the header lines claim one.
ConvertCommand::ExitStatus convertToCabrillo(const ConvertOptions& options,
                                             const ContestTable& contests,
                                             const HeaderValues* header, const LogScorer* scorer,
                                             std::FILE* out, std::FILE* err, std::FILE* in) {
    CabrilloExport::Settings settings;
    settings.contest = options.contest.value_or(QString());
    settings.sent = options.sent;
    settings.from = options.from;
    settings.to = options.to;
    settings.markless = options.encoding.value_or(TextEncoding());
    if (options.header) {
        try {
            CabrilloExport::readHeader(TextFileReader::readFile(*options.header), settings);
        } catch (const Failure& failure) {
            fail(err, *options.header, failure.message());
            return ConvertCommand::ExitStatus::Failure;
        }
    }
    const CabrilloExport cabrillo(contests, settings);
    bool failed = false;
    bool usage = false;
    for (const QString& name : options.logs) {
        struct Problem {
            QString subject;
            QString message;
        };
        std::vector<Problem> problems;
        CabrilloExport::Result result;
        if (name == u"-") {
            const std::unique_ptr<QIODevice> device = openLog(name, in).device();
            device->open(QIODevice::ReadOnly);
            result = cabrillo.fromBytes(device->readAll());
        } else {
            result = cabrillo.fromFile(name);
        }
        // "LOG:LINE:" where a problem has a line, as the other direction and
        // editors have it: the record's first line, for many the first's.
        const auto at = [&name](const CabrilloExport::Problem& p) {
            return p.line > 0 ? QStringLiteral("%1:%2").arg(name).arg(p.line) : name;
        };
        // The same problem of many records once, with the first few.
        for (const CabrilloExport::Problem& p : CabrilloExport::summarised(result.problems)) {
            problems.push_back({at(p), p.message});
            usage = usage || p.usage();
        }
        if (!options.quiet)
            for (const CabrilloExport::Problem& w : CabrilloExport::summarised(result.warnings))
                fail(err, at(w), QStringLiteral("warning: ") + w.message);
        if (problems.empty() && scorer)
            // The log's score as its QSO lines give it, unless the header gives one.
            if (const LogScore score = scorer->score(QByteArrayView(result.text()), result.contest);
                score.scored())
                result.claimScore(score.score);
        if (problems.empty()) {
            const QString target = options.folder ? options.batchOutput(name) : options.output;
            try {
                if (!options.folder && options.toStandardOutput()) {
                    const bool written = result.write([out](QByteArrayView bytes) {
                        return std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()),
                                           out) == static_cast<size_t>(bytes.size());
                    });
                    if (!written || std::fflush(out) != 0)
                        throw Failure(standardOutputFailure(errno));
                } else {
                    writeCabrillo(target, result);
                }
            } catch (const Failure& failure) {
                problems.push_back({target, failure.message()});
            } catch (const std::bad_alloc&) {
                // Written while gathered on another thread: a failure there
                // comes here as a failure of this log.
                problems.push_back({target, QStringLiteral("Out of memory")});
            }
        }
        for (const Problem& p : problems)
            fail(err, p.subject, p.message);
        failed = failed || !problems.empty();
        if (problems.empty() && header) {
            const QString target = options.folder               ? options.batchOutput(name)
                                   : options.toStandardOutput() ? QStringLiteral("-")
                                                                : options.output;
            const CheckReport report = CabrilloCheck(contests, *header).check(result.text());
            print(err, findingLines(target, report));
        }
    }
    if (usage && options.logs.size() == 1)
        return ConvertCommand::ExitStatus::Usage;
    return failed ? ConvertCommand::ExitStatus::Failure : ConvertCommand::ExitStatus::Success;
}

// --check and --score: every log checked, its findings and its summary line
// printed, and scored, its breakdown printed; nothing is written. With the
// check, the score is counted on the check's way through the log.
ConvertCommand::ExitStatus checkLogs(const ConvertOptions& options, const ContestTable& contests,
                                     const HeaderValues* header, const ScoringTable& scoring,
                                     std::FILE* out, std::FILE* err, std::FILE* in) {
    const LogScorer scorer(contests, scoring, contests.countryFile().get());
    bool anyError = false;
    for (const QString& name : options.logs) {
        const QString contest = options.contest.value_or(QString());
        std::optional<CheckReport> found;
        LogScore score;
        try {
            const LogSource log = openLog(name, in);
            if (header)
                found = CabrilloCheck(contests, *header)
                            .check(log, options.encoding, contest, scorer, score);
            else
                score = scorer.score(log, options.encoding, contest);
        } catch (const Failure& failure) {
            fail(err, name, failure.message());
            anyError = true;
            continue;
        }
        if (found) {
            CheckReport& report = *found;
            report.addScore(score);
            if (!options.quiet)
                print(out, findingLines(name, report));
            print(out, report.summaryLine(name) + u'\n');
            anyError = anyError || report.errors() > 0;
        }
        if (options.score)
            print(out, score.text(name));
    }
    return anyError ? ConvertCommand::ExitStatus::Failure : ConvertCommand::ExitStatus::Success;
}

} // namespace

QString ConvertCommand::usage() {
    return ConvertOptions::helpText();
}

ConvertCommand::ExitStatus ConvertCommand::run(const QStringList& arguments,
                                               const QString& programDir, std::FILE* out,
                                               std::FILE* err, std::FILE* in) {
    const ConvertOptions::Parsed parsed = ConvertOptions::parse(arguments);
    if (!parsed.error.isEmpty()) {
        print(err,
              QStringLiteral("%1: %2\n").arg(QLatin1StringView(kProgram), parsed.error) + usage());
        return ExitStatus::Usage;
    }
    switch (parsed.request) {
    case ConvertOptions::Request::Help:
        print(out, usage());
        return ExitStatus::Success;
    case ConvertOptions::Request::Version:
        print(out, QStringLiteral("%1 %2\nLicense %3: GNU GPL version 3 or later "
                                  "<https://www.gnu.org/licenses/gpl-3.0.html>\n")
                       .arg(QLatin1StringView(kProgram), QLatin1StringView(kFileVersion),
                            QLatin1StringView(kLicense)));
        return ExitStatus::Success;
    case ConvertOptions::Request::Convert:
        break;
    }

    const ConvertOptions& options = parsed.options;
    if (options.check || options.score) {
        const std::optional<ContestTable> contests = loadContests(options, programDir, err);
        const std::optional<HeaderValues> header =
            options.check ? loadHeaderValues(programDir, err) : std::nullopt;
        const std::optional<ScoringTable> scoring = loadScoring(programDir, err);
        if (!contests || (options.check && !header) || !scoring)
            return ExitStatus::Failure;
        return checkLogs(options, *contests, header ? &*header : nullptr, *scoring, out, err, in);
    }
    if (options.cabrillo) {
        const std::optional<ContestTable> contests = loadContests(options, programDir, err);
        if (!contests)
            return ExitStatus::Failure;
        // Without its header table the output goes unchecked, not unwritten.
        const std::optional<HeaderValues> header =
            options.quiet ? std::nullopt : loadHeaderValues(programDir, err);
        // Without its scoring table the log goes without CLAIMED-SCORE, not unwritten.
        const std::optional<ScoringTable> scoring = loadScoring(programDir, err);
        const std::optional<LogScorer> scorer =
            scoring ? std::optional<LogScorer>(std::in_place, *contests, *scoring,
                                               contests->countryFile().get())
                    : std::nullopt;
        return convertToCabrillo(options, *contests, header ? &*header : nullptr,
                                 scorer ? &*scorer : nullptr, out, err, in);
    }
    const std::optional<ModeTable> modes = loadModes(options, programDir, err);
    if (!modes)
        return ExitStatus::Failure;
    const std::optional<ContestTable> contests = loadContests(options, programDir, err);
    if (!contests)
        return ExitStatus::Failure;
    if (options.merge)
        return MergeCommand::run(options, *modes, *contests, out, err, in);
    const bool converted = options.folder ? convertMany(options, *modes, *contests, err, in)
                                          : convertOne(options, *modes, *contests, out, err, in);
    return converted ? ExitStatus::Success : ExitStatus::Failure;
}

} // namespace ravenquay
