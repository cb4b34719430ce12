// CabrilloCommand: the settings of the command line, then each log converted, written and
// checked, its problems reported.
#include "CabrilloCommand.h"

#include "AtomicFile.h"
#include "CabrilloCheck.h"
#include "CommandStreams.h"
#include "ContestTable.h"
#include "ConvertOptions.h"
#include "Failure.h"
#include "HeaderValues.h"
#include "LogScorer.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

#include <QIODevice>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

namespace ravenquay {

namespace {

using namespace cli;

// Writes the log to path, replacing the file only once all is on disk; throws
// Failure naming the file.
void writeCabrillo(const QString& path, const CabrilloExport::Result& log) {
    AtomicFile file(path);
    if (!file.open() || !log.write([&file](QByteArrayView bytes) { return file.write(bytes); }) ||
        !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

} // namespace

ConvertCommand::ExitStatus CabrilloCommand::run(const ConvertOptions& options,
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
    for (const QString& name : options.logs)
        failed =
            convertLog(name, cabrillo, options, contests, header, scorer, out, err, in, usage) ||
            failed;
    if (usage && options.logs.size() == 1)
        return ConvertCommand::ExitStatus::Usage;
    return failed ? ConvertCommand::ExitStatus::Failure : ConvertCommand::ExitStatus::Success;
}

bool CabrilloCommand::convertLog(const QString& name, const CabrilloExport& cabrillo,
                                 const ConvertOptions& options, const ContestTable& contests,
                                 const HeaderValues* header, const LogScorer* scorer,
                                 std::FILE* out, std::FILE* err, std::FILE* in, bool& usage) {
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
                    return std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), out) ==
                           static_cast<size_t>(bytes.size());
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
    if (problems.empty() && header) {
        const QString target = options.folder               ? options.batchOutput(name)
                               : options.toStandardOutput() ? QStringLiteral("-")
                                                            : options.output;
        const CheckReport report = CabrilloCheck(contests, *header).check(result.text());
        print(err, findingLines(target, report));
    }
    return !problems.empty();
}

} // namespace ravenquay
