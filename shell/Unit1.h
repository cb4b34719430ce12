#pragma once

#include "ConversionState.h"
#include "DialogSeam.h"
#include "FormStorage.h"
#include "ModeTable.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace ravenquay {

class ConversionReport;
class LineView;
class WarningList;

// The main window: the Cabrillo log on the left, its ADIF text on the right,
// "Converting" and the three options below, File and Info in the menu bar.
// After an ADIF 3 conversion the number of warnings shows beside
// "Converting"; clicking it lists them, and choosing one selects its line in
// the log. All work happens in the command handlers, one at a time. A handler
// that fails throws Failure; runCommand shows it in the error box and the
// window waits for the next command.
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
    // Shows the Info window modally.
    void Info1Click(QObject* Sender);
    // Releases the mode table; runs when the window closes.
    void FormClose(QObject* Sender);

    // The ADIF mode name for a Cabrillo mode code, from the mode table.
    QString Mode(const QString& mode) const;

    // Reads the log at path into MCab (cleared first), as Load Cabrillo does
    // once a file is chosen.
    void LoadLog(const QString& path);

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
    WarningList* frmWarnings;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* LoadCabrillo1;
    QAction* SaveADIF1;
    QAction* Info1;
    // What the two file dialogs remember between openings.
    DialogSeam::FileRequest LoadCab;
    DialogSeam::FileRequest SaveADIF;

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
    void createControls();
    void createMenu();
    // Label1 and the list (left open if it is) for report's warnings; none
    // clears them.
    void showWarnings(const ConversionReport& report);
    // Hides Label1 and empties and hides the list.
    void clearWarnings();

    QString programFolder_;
    DialogSeam& dialogs_;
    QDialog* placeholderInfo_;
    QPointer<QDialog> infoWindow_;
};

} // namespace ravenquay
