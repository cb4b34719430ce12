// TForm1: the main window, its controls by their layout names and its command handlers.
#pragma once

#include "CabrilloExport.h"
#include "CabrilloHeader.h"
#include "ContestFiles.h"
#include "ConversionState.h"
#include "DialogSeam.h"
#include "FormStorage.h"
#include "ModeTable.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ravenquay {

class CabrilloHeaderDialog;
class ContestTable;
class ConversionReport;
class LineView;
class ReportView;
class WarningList;

// The main window: the Cabrillo log on the left, its ADIF text on the right,
// "Converting" and the three options below, File, Info and Help in the menu
// bar.
// After an ADIF 3 conversion the number of warnings shows beside
// "Converting"; clicking it lists them, and choosing one selects its line in
// the log. All work happens in the command handlers, one at a time. A handler
// that fails throws Failure; runCommand shows it in the error box and the
// window waits for the next command.
//
// Converting goes the way of the log last loaded: a Cabrillo log into ADIF,
// or, after Load ADIF, the ADIF log into a Cabrillo log in the left pane, with
// the header the Cabrillo Header window gives; Label2 shows which way. The
// records that cannot be converted are counted and listed as the warnings are,
// and lead to their lines in the ADIF pane.
//
// Check Cabrillo checks the log in the Cabrillo pane as a contest's robot
// would (CabrilloCheck); its findings, errors first, are counted and listed as
// the warnings are and lead to their lines in the log. Converting in the ADIF
// → Cabrillo direction checks the log it makes.
//
// FormLayout builds the controls and the menu, ReportView fills Label1 and
// the list, ContestFiles reads the tables and checks and scores, LogSave
// writes, LogProblem words a whole log's problem. What is left here is each
// command's course, one short handler a command under the window's own names;
// the class is longer than most because the window has that many commands,
// and they share its panes and what the last one made.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // programFolder is the executable's folder, from which FileLocations finds
    // the settings file and MODE.txt; every dialog and message box goes through
    // dialogs. Runs FormCreate.
    TForm1(QString programFolder, DialogSeam& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Creates the mode table and loads MODE.txt from where FileLocations finds it.
    void FormCreate(QObject* Sender);
    // Clears MCab, asks for a log file and reads it into MCab.
    void LoadCabrillo1Click(QObject* Sender);
    // Converts MCab's lines into MAdif (cleared first), in ADIF 3 when
    // CheckBox3 is ticked; then Label1 gives the number of warnings, if any.
    void Button1Click(QObject* Sender);
    // Shows the warning list beside the window, without holding it up.
    void Label1Click(QObject* Sender);
    // Selects the log's line (from 1) in MCab and gives MCab the focus.
    void WarningChosen(qint64 line);
    // Asks where to save, proposing call + ".adi", and writes MAdif there.
    void SaveADIF1Click(QObject* Sender);
    // Asks for an ADIF log and shows it in MAdif, MCab cleared; Converting
    // then makes its Cabrillo log. A file that cannot be read changes nothing.
    void LoadADIF1Click(QObject* Sender);
    // Merges the log in MCab into an ADIF logbook the user chooses
    // (LogbookMerge): the merged logbook shows in MAdif, what the merge did
    // and found in Label1 and the list. Nothing is saved until Save ADIF,
    // which then writes the merged bytes as they are. Throws Failure when MCab
    // holds no Cabrillo log or a table or the logbook cannot be read; the
    // panes then stay as they were.
    void MergeIntoADIF1Click(QObject* Sender);
    // Checks the log in MCab: Label1 gives the number of errors and warnings,
    // or the verdict "No errors, no warnings: 460 QSOs checked", the list the
    // findings under the log's summary line. Throws Failure when a table cannot be read.
    void CheckCabrillo1Click(QObject* Sender);
    // Shows the Cabrillo Header window; its values, once confirmed, are kept
    // in the settings file and head the next Cabrillo log.
    void CabrilloHeader1Click(QObject* Sender);
    // Asks where to save, proposing cabrilloFileName(), and writes the
    // Cabrillo log in MCab there, replacing the file in one step.
    void SaveCabrillo1Click(QObject* Sender);
    // Selects the ADIF log's line (from 1) in MAdif and gives MAdif the focus.
    void ProblemChosen(qint64 line);
    // Shows the Info window modally.
    void Info1Click(QObject* Sender);
    // Opens the manual's first page (FileLocations::manualIndex) in the
    // desktop's browser; throws Failure when it is missing or nothing opens it.
    void Manual1Click(QObject* Sender);
    // Releases the mode table; runs when the window closes.
    void FormClose(QObject* Sender);

    // The ADIF mode name for a Cabrillo mode code, from the mode table.
    QString Mode(const QString& mode) const;

    // Reads the log at path into MCab (cleared first), as Load Cabrillo does
    // once a file is chosen.
    void LoadLog(const QString& path);
    // Reads the ADIF log at path into MAdif, as Load ADIF does once a file is
    // chosen; a file that cannot be read changes nothing.
    void LoadAdifLog(const QString& path);
    // A log given by dropping it or on the command line: an ADIF file (.adi,
    // .adif, .adx) as Load ADIF takes it, any other as Load Cabrillo does.
    void OpenLog(const QString& path);

    enum class Direction { CabrilloToAdif, AdifToCabrillo };
    // Which way Converting goes: that of the log last loaded.
    Direction direction() const noexcept { return direction_; }

    // "CALL-CONTEST.log", each character a file name cannot hold made '-'.
    static QString cabrilloFileName(const QString& callsign, const QString& contest);
    // The header values the next Cabrillo log gets.
    const CabrilloHeader& cabrilloHeader() const noexcept { return header_; }

    // Runs one command: a failure ends it where it happened and is shown in
    // the error box.
    void runCommand(const std::function<void()>& command);

    // The window Info shows; the form does not own it. Until one is set, a
    // plain placeholder is shown.
    void setInfoWindow(QDialog* window);
    QDialog* infoWindow() const;

    const QString& programFolder() const noexcept { return programFolder_; }
    DialogSeam& dialogs() const noexcept { return dialogs_; }

    // Controls, named as in the window's layout.
    QGroupBox* GroupBox1;
    LineView* MCab;
    QGroupBox* GroupBox2;
    LineView* MAdif;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3; // ADIF 3 output
    QLabel* Label1;       // "3 warnings", a link to the list; hidden when there are none
    QLabel* Label2;       // "Cabrillo → ADIF" or "ADIF → Cabrillo": which way Converting goes
    WarningList* frmWarnings;
    CabrilloHeaderDialog* frmCabrilloHeader;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* LoadCabrillo1;
    QAction* LoadADIF1;
    QAction* SaveADIF1;
    QAction* SaveCabrillo1; // enabled while MCab holds a Cabrillo log made here
    QAction* MergeIntoADIF1;
    QAction* CheckCabrillo1;
    QAction* CabrilloHeader1;
    QAction* Info1;
    QMenu* Help1;
    QAction* Manual1;
    // What the file dialogs remember between openings.
    DialogSeam::FileRequest LoadCab;
    DialogSeam::FileRequest SaveADIF;
    DialogSeam::FileRequest LoadADIF;
    DialogSeam::FileRequest SaveCabrillo;
    DialogSeam::FileRequest MergeLogbook;

    // call and contestname carry over from one conversion to the next.
    ConversionState state;
    // Exists from FormCreate until FormClose.
    std::unique_ptr<ModeTable> modelist;
    // Keeps the window's position in the settings file between runs.
    FormStorage FormStorage1;

    static constexpr int kClientWidth = 876;
    static constexpr int kClientHeight = 311;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Converting in the ADIF → Cabrillo direction: the Cabrillo log into
    // MCab, or its problems into Label1 and the list. When the log alone
    // cannot say the contest or the call, the Cabrillo Header window asks
    // first; a problem of the whole log left then is thrown as Failure.
    void convertToCabrillo();
    CabrilloExport::Result exportCabrillo(const ContestTable& contests) const;
    // Shows the Cabrillo Header window with note above its fields; returns
    // whether its values were confirmed (and taken).
    bool editHeader(const ContestTable& contests, const QString& note);
    // The log Save Cabrillo writes, or none: the action is enabled with it.
    void setCabrillo(std::optional<CabrilloExport::Result> log);
    void setDirection(Direction direction);
    // The contest table where files live (ContestFiles::contests).
    ContestTable loadContests() const;
    // The name of the log in MCab, as a check's list is titled with it.
    QString logName() const;

    QString programFolder_;
    DialogSeam& dialogs_;
    ContestFiles files_;
    Direction direction_ = Direction::CabrilloToAdif;
    QString adifPath_;                               // the ADIF log last loaded
    QString cabrilloName_;                           // the file name of the log in MCab
    std::optional<CabrilloExport::Result> cabrillo_; // the log in MCab that Save Cabrillo writes
    CabrilloHeader header_;
    // The logbook a merge made, shown in MAdif and saved as it is, with the
    // name Save ADIF proposes; none once MAdif shows anything else.
    struct Merged {
        QByteArray bytes;
        QString name;
    };
    std::optional<Merged> merged_;
    // Label1 and the list; exists once the controls do.
    std::unique_ptr<ReportView> reports_;
    QDialog* placeholderInfo_;
    QPointer<QDialog> infoWindow_;
};

} // namespace ravenquay
