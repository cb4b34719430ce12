// CabrilloExportProblems: what keeps an ADIF log's records from lines and what they were
// written despite, kept by group as they come and listed for the groups chosen.
#pragma once

#include "CabrilloExport.h"

#include <QString>

#include <utility>
#include <vector>

namespace ravenquay {

// The problems and warnings of an ADIF log's records as the records come,
// each with the group (CabrilloRecordGroups) of its record, and the tags that
// are no ADIF field's; once the contest is chosen, those of its groups listed
// in record order into a CabrilloExport::Result.
class CabrilloExportProblems {
public:
    using Problem = CabrilloExport::Problem;
    using Result = CabrilloExport::Result;

    // A record's problem, of group.
    void problem(Problem problem, qsizetype group) {
        problems_.push_back({std::move(problem), group});
    }
    // What record number (at line, named as CabrilloConversion::named()) was
    // written despite, of group.
    void warning(qsizetype number, qint64 line, QString named, QString text, qsizetype group) {
        warnings_.push_back({number, line, std::move(named), std::move(text), group});
    }
    // A tag that is no ADIF field's, passed by: said once for the log.
    void strayTag(qint64 line, const QString& tag);

    // Into result's warnings: the stray tags, then the warnings of the chosen
    // groups (chosen[g] not 0) in record order, at most kMaxProblems and then
    // how many more of count.
    void listWarnings(Result& result, const std::vector<char>& chosen, qsizetype count) const;
    // result with the problems of the chosen groups in record order, then how
    // many more of problems there are; unconvertible set to problems.
    Result listProblems(Result result, const std::vector<char>& chosen, qsizetype problems);

private:
    struct GroupProblem {
        Problem problem;
        qsizetype group;
    };
    struct Warning {
        qsizetype number;
        qint64 line;
        QString named;
        QString text;
        qsizetype group;
    };

    QString strayWarning() const;

    std::vector<GroupProblem> problems_;
    std::vector<Warning> warnings_;
    qsizetype strays_ = 0;
    QString strayTag_;
    std::vector<qint64> strayLines_;
};

} // namespace ravenquay
