// FormLayout: the main window's panes, option row, labels and menu bar, built and wired.
#pragma once

#include <QFont>
#include <QFontDatabase>

class QDialog;
class QString;
class QWidget;

namespace ravenquay {

class TForm1;

// Builds TForm1's controls where the window's layout puts them, named as
// there, and wires Converting, Label1 and each menu command to its handler
// through TForm1::runCommand. The layout was drawn in pixels for an 11-pixel
// face: the places are kept, and a caption a wider font does not fit widens
// its control to the right only.
class FormLayout {
public:
    // The named face at the layout's size where it is installed; otherwise the
    // system's nearest one of the same kind (fallback for a fixed-pitch face).
    static QFont windowFont(const QString& family, QFont::StyleHint hint,
                            QFontDatabase::SystemFont fallback);
    // Fills form's controls: the client area, the two panes, Converting and
    // the three options, Label1 and Label2 (Label2 still without its text),
    // the warning list and the Cabrillo Header window. Needs form's font set.
    static void createControls(TForm1& form);
    // Fills form's menu bar: File, Info and Help, with their shortcuts; Save
    // Cabrillo starts disabled.
    static void createMenu(TForm1& form);
    // A plain window naming the program, owned by form, that stands in for
    // the Info window until the program sets the real one.
    static QDialog* placeholderInfo(TForm1& form);
    // The filters and names of form's file dialogs.
    static void setFileRequests(TForm1& form);

private:
    static void createPanes(TForm1& form, QWidget* client);
    // "Converting" and the three options below the panes.
    static void createOptionRow(TForm1& form, QWidget* client);
    // The count of warnings or problems and the direction, right of "Converting".
    static void createLabels(TForm1& form, QWidget* client);
};

} // namespace ravenquay
