// LogProblem: the sentences for a whole log's problems, and which the header window settles.
#include "LogProblem.h"

namespace ravenquay {

// The pointer leads into result.problems, so it is valid only while result lives and that list is
// unchanged. No problems, several, or a single Record problem all give null.
const CabrilloExport::Problem* LogProblem::of(const CabrilloExport::Result& result) {
    if (result.problems.size() != 1 ||
        result.problems.front().cause == CabrilloExport::Cause::Record)
        return nullptr;
    return &result.problems.front();
}

// These are the four causes for which text() has its own sentence; Record and Log give false.
bool LogProblem::headerSettles(const CabrilloExport::Problem& problem) {
    using Cause = CabrilloExport::Cause;
    return problem.cause == Cause::NoContest || problem.cause == Cause::SeveralContests ||
           problem.cause == Cause::NoCallsign || problem.cause == Cause::NoRecordOfContest;
}

// where is appended without a separator, so it must bring its own leading space: " in File >
// Cabrillo Header" gives "choose it in File > Cabrillo Header".
QString LogProblem::text(const CabrilloExport::Problem& problem, const QString& where) {
    using Cause = CabrilloExport::Cause;
    switch (problem.cause) {
    case Cause::NoContest:
        return QStringLiteral("No record names its contest: choose it%1").arg(where);
    case Cause::SeveralContests:
        // Both values go in with one arg() call, so a "%2" inside a contest name is not taken for
        // a placeholder.
        return QStringLiteral("The log holds several contests, %1: choose one%2")
            .arg(problem.contests.join(QStringLiteral(", ")), where);
    case Cause::NoCallsign:
        return QStringLiteral("No record has STATION_CALLSIGN or OPERATOR: give the callsign%1")
            .arg(where);
    case Cause::NoRecordOfContest:
        return QStringLiteral("No record is of the contest chosen%1; the records name %2")
            .arg(where.isEmpty() ? QStringLiteral(" here") : where,
                 problem.contests.join(QStringLiteral(", ")));
    case Cause::Record:
    case Cause::Log:
        break;
    }
    // The core writes for a line after the file's name: a sentence here.
    QString text = problem.message;
    // An empty message has no first character to change and is returned empty.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace ravenquay
