// CabrilloExportProblems: the records' problems and warnings listed for the contest chosen, and
// how the stray tags are said.
#include "CabrilloExportProblems.h"

#include <QStringList>

#include <algorithm>

namespace ravenquay {

using Cause = CabrilloExport::Cause;

// Strays are counted in full, but only the first one's name and the first five line numbers are
// kept, so a log full of them costs no more memory than one with five.
void CabrilloExportProblems::strayTag(qint64 line, const QString& tag) {
    if (strays_++ == 0)
        strayTag_ = tag;
    if (strayLines_.size() < 5)
        strayLines_.push_back(line);
}

QString CabrilloExportProblems::strayWarning() const {
    // At its line, as the caller gives it.
    QString text = QStringLiteral("%1 is no ADIF tag: passed by, its record kept").arg(strayTag_);
    if (strays_ > 1) {
        QStringList lines;
        for (const qint64 line : strayLines_)
            lines.append(QString::number(line));
        text +=
            QStringLiteral(" (%1 such tags, lines %2%3)")
                .arg(strays_)
                .arg(lines.join(QStringLiteral(", ")))
                .arg(strays_ > static_cast<qsizetype>(strayLines_.size()) ? QStringLiteral(" ...")
                                                                          : QString());
    }
    return text;
}

void CabrilloExportProblems::listWarnings(Result& result, const std::vector<char>& chosen,
                                          qsizetype count) const {
    // front() has an element here, since strayTag() stores a line with the first stray it counts.
    if (strays_ > 0)
        result.warnings.push_back({strayWarning(), 0, strayLines_.front(), Cause::Log});
    // Pointers are sorted rather than the warnings themselves; they stay valid because warnings_
    // does not change in this const method. chosen must have an entry for every group a warning
    // was given with.
    std::vector<const Warning*> listed;
    for (const Warning& w : warnings_)
        if (chosen[static_cast<size_t>(w.group)])
            listed.push_back(&w);
    // Stable, so several warnings of one record would keep the order they came in.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Warning* a, const Warning* b) { return a->number < b->number; });
    if (listed.size() > static_cast<size_t>(CabrilloExport::kMaxProblems))
        listed.resize(static_cast<size_t>(CabrilloExport::kMaxProblems));
    for (const Warning* w : listed)
        result.warnings.push_back(
            {QStringLiteral("record %1 (%2): %3").arg(w->number).arg(w->named, w->text), w->number,
             w->line, Cause::Record});
    const auto shown = static_cast<qsizetype>(listed.size());
    // count is the caller's total, which may exceed what was listed: with 1200 counted and 1000
    // shown, the last entry says 200 more.
    if (count > shown)
        result.warnings.push_back(
            {QStringLiteral("%1 more records written with warnings").arg(count - shown), 0, 0,
             Cause::Record});
}

CabrilloExport::Result CabrilloExportProblems::listProblems(Result result,
                                                            const std::vector<char>& chosen,
                                                            qsizetype problems) {
    // The chosen problems are moved out of problems_, so a group's problems can be listed only
    // once.
    for (GroupProblem& p : problems_)
        if (chosen[static_cast<size_t>(p.group)])
            result.problems.push_back(std::move(p.problem));
    // Problems already in result are sorted along with the new ones; one about the log as a whole
    // has record 0 and comes first.
    std::sort(result.problems.begin(), result.problems.end(),
              [](const Problem& a, const Problem& b) { return a.record < b.record; });
    const qsizetype listed = static_cast<qsizetype>(result.problems.size());
    // Nothing is cut here, unlike in listWarnings(): whatever was stored is listed, and problems,
    // the caller's total, gives the remainder.
    if (problems > listed)
        result.problems.push_back(
            {QStringLiteral("%1 more records cannot be converted").arg(problems - listed), 0, 0,
             Cause::Record});
    result.unconvertible = problems;
    return result;
}

} // namespace ravenquay
