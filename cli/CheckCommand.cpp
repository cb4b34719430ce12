// CheckCommand: each log read once, checked and scored on the way, its lines printed.
#include "CheckCommand.h"

#include "CabrilloCheck.h"
#include "CommandStreams.h"
#include "ContestTable.h"
#include "ConvertOptions.h"
#include "Failure.h"
#include "LogScorer.h"
#include "LogSource.h"

#include <optional>

namespace ravenquay {

using namespace cli;

// Checks and scores the logs one after another. A single scorer, built from the contest and
// scoring tables, serves them all: with a header table the check fills in the score during its own
// reading of the log, without one the scorer reads the log itself. A log that fails to read is
// reported and the loop goes on, so the exit status covers the whole run.
ConvertCommand::ExitStatus CheckCommand::run(const ConvertOptions& options,
                                             const ContestTable& contests,
                                             const HeaderValues* header,
                                             const ScoringTable& scoring, std::FILE* out,
                                             std::FILE* err, std::FILE* in) {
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
            // The score joins the report before the findings and the summary are taken from it, so
            // both come from the completed report.
            report.addScore(score);
            if (!options.quiet)
                print(out, findingLines(name, report));
            print(out, report.summaryLine(name) + u'\n');
            // Findings that are only warnings leave the exit status at success.
            anyError = anyError || report.errors() > 0;
        }
        if (options.score)
            print(out, score.text(name));
    }
    return anyError ? ConvertCommand::ExitStatus::Failure : ConvertCommand::ExitStatus::Success;
}

} // namespace ravenquay
