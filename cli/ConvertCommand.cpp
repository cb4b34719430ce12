// ConvertCommand: the tables loaded, logs converted to ADIF, and the other ways of running the
// converter handed to their commands (CabrilloCommand, CheckCommand, MergeCommand).
#include "ConvertCommand.h"

#include "AdifExport.h"
#include "BatchRunner.h"
#include "CabrilloCommand.h"
#include "CheckCommand.h"
#include "CommandStreams.h"
#include "ContestTable.h"
#include "ConvertOptions.h"
#include "CountryFile.h"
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


#include <cerrno>
#include <optional>
#include <vector>

namespace ravenquay {

namespace {

using namespace cli;

void writeBytes(std::FILE* out, QByteArrayView bytes) {
    // A short count is the sign of failure. errno is read at once, before another library call can
    // change it.
    if (std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) !=
        static_cast<size_t>(bytes.size()))
        throw Failure(standardOutputFailure(errno));
}

// The second pass to standard output, written as the records come.
std::optional<AdifExport::Problem> writeToStandardOutput(AdifExport& conversion, std::FILE* out) {
    const QString name = QStringLiteral("-");
    try {
        // The conversion gets two ways out, an encoder for text and a plain function for finished
        // bytes, and both end in writeBytes. A failed write therefore leaves the conversion as a
        // Failure and becomes a problem with "-" as its subject.
        TextEncoder stream([out](QByteArrayView bytes) { writeBytes(out, bytes); });
        if (std::optional<AdifExport::Problem> problem = conversion.write(
                stream, [out](QByteArrayView bytes) { writeBytes(out, bytes); }, name))
            return problem;
        // The order matters: the encoder first hands its rest to out, then fflush empties the
        // buffer of out. Without the second check, a full disk could show up only after success
        // had been reported.
        stream.flush();
        if (std::fflush(out) != 0)
            throw Failure(standardOutputFailure(errno));
    } catch (const Failure& failure) {
        return AdifExport::Problem{name, failure.message()};
    }
    return std::nullopt;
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
        // The message names the file given with --modes or, when the table was searched for, the
        // table's usual file name.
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
    // The values are matched by position, so they must stay in the order AdifExport::Settings
    // expects.
    return {{options.listener, options.reference},
            options.adif3 ? AdifExport::Format::Adif3 : AdifExport::Format::Classic,
            options.encoding,
            inBlocks};
}

// -d: every log into a file of its own; a log that cannot be opened is
// reported and the others go on.
bool convertMany(const ConvertOptions& options, const ModeTable& modes,
                 const ContestTable& contests, std::FILE* err, std::FILE* in) {
    // Logs that could not be opened never become jobs, so the batch knows nothing of them. This
    // flag carries their failure to the final result: two good logs and one that fails to open
    // still give false.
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
    // The 0 asks for one thread per core. With --quiet an empty function is passed, which the
    // runner tests before it goes through the warnings. report may run on any worker thread, but
    // the runner's lock keeps its lines from mixing.
    const bool allWell = batch.run(
        jobs, report, 0, options.quiet ? BatchRunner::Report() : BatchRunner::Report(report));
    return allWell && !failed;
}

// One log, in two passes: the first checks it, so a failing log writes
// nothing; the second streams the records into the output. A file is replaced
// only at commit, standard output is written as the records come.
bool convertOne(const ConvertOptions& options, const ModeTable& modes, const ContestTable& contests,
                std::FILE* out, std::FILE* err, std::FILE* in) {
    // Optional because opening can throw: the log has to outlive the try block in which it is
    // opened.
    std::optional<LogSource> log;
    try {
        log = openLog(options.logs.front(), in);
    } catch (const Failure& failure) {
        fail(err, options.logs.front(), failure.message());
        return false;
    }
    AdifExport conversion(modes, contests, settingsOf(options, true));
    // The scan comes before any output is touched. Once it has passed, the target decides:
    // standard output cannot be taken back, while a file can still be given up before its commit.
    std::optional<AdifExport::Problem> problem = conversion.scan(*log);
    if (!problem && options.toStandardOutput()) {
        problem = writeToStandardOutput(conversion, out);
    } else if (!problem) {
        try {
            TextFileWriter file(options.output);
            problem = conversion.writeTo(file, options.output);
            // With a problem the writer goes out of scope without a commit, so the target is not
            // replaced.
            if (!problem)
                file.commit();
        } catch (const Failure& failure) {
            problem = AdifExport::Problem{options.output, failure.message()};
        }
    }
    // Warnings are printed only for a log that was converted, and they leave the result true.
    if (problem)
        fail(err, problem->subject, problem->message);
    else if (!options.quiet)
        for (const AdifExport::Warning& w : conversion.warnings())
            fail(err, w.subject, w.message);
    return !problem;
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
        return CheckCommand::run(options, *contests, header ? &*header : nullptr, *scoring, out,
                                 err, in);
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
        return CabrilloCommand::run(options, *contests, header ? &*header : nullptr,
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
