// ReportView: what the last command found, as a count beside Converting and rows in the list.
#pragma once

#include "CabrilloExport.h"
#include "CheckReport.h"
#include "ConversionReport.h"
#include "LogScore.h"

class QLabel;

namespace ravenquay {

class LogbookMerge;
class WarningList;

// Shows what a command found in the window's two places for it: a count
// (a link) beside "Converting", and the warning list it opens, which is left
// open if it is. Each show replaces what was shown before.
class ReportView {
public:
    // What the count and the list hold, which says where a chosen row leads.
    enum class Shown {
        Nothing,
        Warnings, // an ADIF 3 conversion's: to lines of the Cabrillo pane
        Problems, // the Cabrillo log's making or a merge's: to lines of the ADIF pane
        Findings, // a check's: to lines of the Cabrillo pane
    };

    // count is Label1, list the warning list; both stay the window's.
    ReportView(QLabel& count, WarningList& list);

    // The report's warnings; none clears.
    void showWarnings(const ConversionReport& report);
    // The records that cannot be converted to Cabrillo, the warnings of those
    // that can following; a log made shows what it was written despite, and
    // a log made without any changes nothing.
    void showProblems(const CabrilloExport::Result& result);
    // The findings of a check of the file named log: the verdict of a log
    // that passed ("No errors, no warnings: claimed score 1234" where it has
    // a score), or the counts of errors and warnings. score: the log's, shown
    // above the findings where it has one. made: what the conversion that
    // made the log wrote it despite, counted before the findings ("1 warning;
    // check: 2 warnings") and listed above them.
    void showFindings(const CheckReport& report, const QString& log, const LogScore& score,
                      const std::vector<CabrilloExport::Problem>& made = {});
    // What the merge into the file named logbook did and found: how many of
    // the log's QSO lines matched, and the merge's messages.
    void showMerge(const LogbookMerge& merge, const QString& logbook);
    // Hides the count, and empties and hides the list.
    void clear();
    // Shows the list beside the window, without holding it up.
    void showList();

    Shown shown() const noexcept { return shown_; }

private:
    // The count as a link, with its tooltip, shown.
    void setCount(QStringView link, const QString& text, const QString& toolTip);

    QLabel& count_;
    WarningList& list_;
    Shown shown_ = Shown::Nothing;
};

} // namespace ravenquay
