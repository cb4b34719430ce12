// ReportView: the count's wording for warnings, problems, a check and a merge, and the list filled.
#include "ReportView.h"

#include "LogbookMerge.h"
#include "WarningList.h"

#include <QLabel>

#include <algorithm>

namespace ravenquay {

namespace {

// "1 warning", "3 warnings".
QString counted(qint64 n, QLatin1StringView what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(what).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// The warnings a Cabrillo log was written despite, as the count gives them:
// those of records, or the one of the whole log.
qsizetype madeCount(const std::vector<CabrilloExport::Problem>& warnings) {
    const qsizetype count = static_cast<qsizetype>(
        std::count_if(warnings.begin(), warnings.end(),
                      [](const CabrilloExport::Problem& w) { return w.record > 0; }));
    return count > 0 ? count : 1;
}

} // namespace

ReportView::ReportView(QLabel& count, WarningList& list) : count_(count), list_(list) {}

void ReportView::setCount(QStringView link, const QString& text, const QString& toolTip) {
    count_.setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(link, text));
    count_.setToolTip(toolTip);
    count_.show();
}

void ReportView::showWarnings(const ConversionReport& report) {
    if (report.isEmpty()) {
        clear();
        return;
    }
    setCount(u"warnings", counted(report.count(), QLatin1StringView("warning")),
             QStringLiteral("What the ADIF 3 output could not place"));
    list_.setReport(report);
    shown_ = Shown::Warnings;
}

void ReportView::showProblems(const CabrilloExport::Result& result) {
    if (result.problems.empty()) {
        // A log made: what it was written despite, if anything.
        if (result.warnings.empty())
            return;
        setCount(u"warnings", counted(madeCount(result.warnings), QLatin1StringView("warning")),
                 QStringLiteral("What the Cabrillo log was written despite"));
        list_.setProblems(result.warnings, QStringLiteral("Warnings"));
        shown_ = Shown::Problems;
        return;
    }
    setCount(u"problems", counted(result.unconvertible, QLatin1StringView("problem")),
             QStringLiteral("The records that cannot be converted"));
    // The warnings of the records that could be written follow.
    std::vector<CabrilloExport::Problem> all = result.problems;
    all.insert(all.end(), result.warnings.begin(), result.warnings.end());
    list_.setProblems(all);
    shown_ = Shown::Problems;
}

void ReportView::showFindings(const CheckReport& report, const QString& log, const LogScore& score,
                              const std::vector<CabrilloExport::Problem>& made) {
    // A log that passed says so: a bare "0 warnings" leaves the user guessing.
    // Beside Converting there is room for the claimed score or the count of
    // QSOs, not both: the score goes there, the whole verdict in the list.
    const QString verdict =
        report.passed()
            ? (report.score
                   ? QStringLiteral("No errors, no warnings: claimed score %1").arg(*report.score)
                   : report.verdict())
        : report.errors() > 0
            ? counted(report.errors(), QLatin1StringView("error")) + QStringLiteral(", ") +
                  counted(report.warnings(), QLatin1StringView("warning"))
            : counted(report.warnings(), QLatin1StringView("warning"));
    const QString toolTip = report.passed() && report.score
                                ? report.verdict()
                                : QStringLiteral("What a contest's robot would say of the log");
    if (made.empty())
        setCount(u"findings", verdict, toolTip);
    else
        setCount(u"findings",
                 counted(madeCount(made), QLatin1StringView("warning")) +
                     QStringLiteral("; check: ") + verdict,
                 QStringLiteral("What the Cabrillo log was written despite, then what a "
                                "contest's robot would say of it"));
    list_.setFindings(report, log, score, made);
    shown_ = Shown::Findings;
}

void ReportView::showMerge(const LogbookMerge& merge, const QString& logbook) {
    const std::vector<LogbookMerge::Message> messages = merge.messages();
    std::vector<CabrilloExport::Problem> rows;
    for (const LogbookMerge::Message& m : messages)
        rows.push_back({m.subject + QStringLiteral(": ") + m.text});
    const LogbookMerge::Counts& counts = merge.counts();
    setCount(u"merge", QStringLiteral("%1 of %2 matched").arg(counts.matched).arg(counts.lines),
             QStringLiteral("What the merge into %1 did and found").arg(logbook));
    list_.setProblems(rows, QStringLiteral("Merge into %1").arg(logbook));
    shown_ = Shown::Problems;
}

void ReportView::clear() {
    count_.hide();
    count_.clear();
    list_.clear();
    shown_ = Shown::Nothing;
}

void ReportView::showList() {
    list_.show();
    list_.raise();
    list_.activateWindow();
}

} // namespace ravenquay
