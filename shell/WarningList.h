// WarningList: the warnings, problems or findings of the last run, in a window of their own.
#pragma once

#include "CabrilloExport.h"
#include "CheckReport.h"
#include "ConversionReport.h"
#include "FormStorage.h"

#include <QDialog>

class QAction;
class QListWidget;

namespace ravenquay {

// The warnings of the last ADIF 3 conversion, one a row ("line 12: no
// received call"), the problems of the last conversion to Cabrillo, or the
// findings of the last log check (below the warnings of the conversion that
// made the log), in a window beside the main one that does not hold it up.
// Choosing a row (double-click or Enter) says which line of the log it is
// about; Ctrl+C and the context menu copy the selected rows.
class WarningList final : public QDialog {
    Q_OBJECT
public:
    explicit WarningList(QWidget* parent);

    // Shows the report's kept warnings in line order, and a last row for
    // those counted but not kept.
    void setReport(const ConversionReport& report);
    // Shows the records that cannot be converted (or those written despite
    // something), titled title, in the order given; a row about no line of
    // the log is shown, never chosen.
    void setProblems(const std::vector<CabrilloExport::Problem>& problems,
                     const QString& title = QStringLiteral("Problems"));
    // Shows the findings of a log check of the file named log, errors first,
    // each leading to its line, titled with the report's summary line
    // ("naqp.log: 0 errors, 0 warnings, 460 QSOs"). A log that passed gets
    // the verdict as its one row, which leads nowhere.
    // A log with a score has its breakdown (LogScore::text) above the
    // findings, in a font whose columns line up. made: the warnings of the
    // conversion that made the log, above all that; their rows lead to lines
    // of the log converted (sourceLineChosen).
    void setFindings(const CheckReport& report, const QString& log, const LogScore& score = {},
                     const std::vector<CabrilloExport::Problem>& made = {});
    // Empties the list and hides the window.
    void clear();

    QListWidget* list() const noexcept { return list_; }
    QAction* copyAction() const noexcept { return copyAction_; }

    // The text of a warning's row.
    static QString rowText(const ConversionWarning& warning);
    // "line 12: record 3 (K1ABC 20231125 0100): no MODE": the record's
    // message names the record already; a problem of no line as it is.
    static QString rowText(const CabrilloExport::Problem& problem);
    // "line 12: error: no END-OF-LOG line ...".
    static QString rowText(const CheckFinding& finding);

    // Where the window was, kept in the settings file as the Info window's.
    FormStorage FormStorage1;

Q_SIGNALS:
    // line counts from 1, as in the report.
    void lineChosen(qint64 line);
    // A row of the conversion's warnings above a check's findings: line of
    // the log converted, from 1.
    void sourceLineChosen(qint64 line);

private:
    // Rows for problems; ofSource: they lead to lines of the log converted.
    void addProblems(const std::vector<CabrilloExport::Problem>& problems, bool ofSource);
    void copy();

    QListWidget* list_;
    QAction* copyAction_;
};

} // namespace ravenquay
