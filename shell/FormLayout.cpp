// FormLayout: the main window's controls placed and named, its menu built, its commands wired.
#include "FormLayout.h"

#include "CabrilloHeaderDialog.h"
#include "LineView.h"
#include "Unit1.h"
#include "Version.h"
#include "WarningList.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace ravenquay {

namespace {

// Builds the main window's widgets and menu and stores them in the form's own fields, where its
// handlers find them. createControls makes the panes, then the option row, then the labels, whose
// places depend on the final width of the button. The menu, the Info window and the file dialogs'
// settings have functions of their own. Clicks and menu entries reach the form's handlers through
// its runCommand, with the widget or action passed along as the sender.
constexpr int kFontPixels = 11;

// An entry of menu (a menu or the bar) that runs handler as one of form's commands.
QAction* addCommand(TForm1& form, QWidget* menu, const QString& text, const QString& name,
                    void (TForm1::*handler)(QObject*), const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    // The default is an empty sequence, which leaves an entry such as Info without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // With form as the context object the connection ends when the form is destroyed, so the
    // captured reference is not used after that. handler is a pointer to a member and is called on
    // form with the action as its sender.
    QObject::connect(action, &QAction::triggered, &form, [&form, action, handler] {
        form.runCommand([&form, action, handler] { (form.*handler)(action); });
    });
    return action;
}

} // namespace

// Sizes are in pixels, not points, because the controls are placed at fixed pixel positions.
QFont FormLayout::windowFont(const QString& family, QFont::StyleHint hint,
                             QFontDatabase::SystemFont fallback) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(kFontPixels);
    // A fixed-pitch face is needed for the panes: their columns are laid out
    // on a grid.
    if (hint == QFont::TypeWriter && !QFontInfo(font).fixedPitch()) {
        // QFontInfo tells about the font really found, which may be a proportional one when the
        // family is not installed. The system font brings its own size, so the pixel size has to
        // be set again.
        font = QFontDatabase::systemFont(fallback);
        font.setPixelSize(kFontPixels);
    }
    return font;
}

void FormLayout::createControls(TForm1& form) {
    auto* client = new QWidget(&form);
    client->setObjectName(QStringLiteral("client"));
    // The client area has a fixed size, and the positions in the functions below are counted from
    // its top left corner.
    client->setFixedSize(TForm1::kClientWidth, TForm1::kClientHeight);
    form.setCentralWidget(client);

    createPanes(form, client);
    createOptionRow(form, client);
    // Has to follow createOptionRow: it reads the geometry of Button1, which that function creates
    // and may widen.
    createLabels(form, client);

    form.frmWarnings = new WarningList(&form);
    form.frmCabrilloHeader = new CabrilloHeaderDialog(form.dialogs(), &form);
}

void FormLayout::createPanes(TForm1& form, QWidget* client) {
    const QFont paneFont =
        windowFont(QStringLiteral("Courier New"), QFont::TypeWriter, QFontDatabase::FixedFont);
    const auto makePane = [&](const QString& frameName, const QString& caption, int left,
                              const QString& paneName) {
        auto* frame = new QGroupBox(caption, client);
        frame->setObjectName(frameName);
        // The first frame takes pixels 8 to 437 and the second starts at 440, which leaves two
        // pixels between them.
        frame->setGeometry(left, 8, 430, 265);
        auto* pane = new LineView(frame);
        pane->setObjectName(paneName);
        pane->setAccessibleName(caption);
        pane->setFont(paneFont);
        // Measured inside the frame: 15 pixels at the top for the caption and 2 on the other
        // sides, as 2 + 426 + 2 = 430 and 15 + 248 + 2 = 265.
        pane->setGeometry(2, 15, 426, 248);
        // Focus comes by mouse click and not by Tab, as for the button and the check boxes below.
        pane->setFocusPolicy(Qt::ClickFocus);
        return std::pair{frame, pane};
    };
    // The pair holds the frame first and the pane second, and the fields in tie must stand in the
    // same order.
    std::tie(form.GroupBox1, form.MCab) = makePane(
        QStringLiteral("GroupBox1"), QStringLiteral("Cabrillo"), 8, QStringLiteral("MCab"));
    std::tie(form.GroupBox2, form.MAdif) =
        makePane(QStringLiteral("GroupBox2"), QStringLiteral("ADIF"), 440, QStringLiteral("MAdif"));
}

void FormLayout::createOptionRow(TForm1& form, QWidget* client) {
    QPushButton* button = form.Button1 = new QPushButton(QStringLiteral("Converting"), client);
    button->setObjectName(QStringLiteral("Button1"));
    button->setGeometry(400, 280, 75, 25);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoDefault(false);
    // Runs as a command of the form, in the same way as the menu entries in addCommand.
    QObject::connect(button, &QPushButton::clicked, &form, [&form, button] {
        form.runCommand([&form, button] { form.Button1Click(button); });
    });

    const auto makeBox = [client](const QString& caption, const QString& name, int left,
                                  int width) {
        auto* box = new QCheckBox(caption, client);
        box->setObjectName(name);
        box->setGeometry(left, 280, width, 17);
        box->setFocusPolicy(Qt::ClickFocus);
        return box;
    };
    form.CheckBox1 = makeBox(QStringLiteral("SWL"), QStringLiteral("CheckBox1"), 8, 57);
    form.CheckBox2 =
        makeBox(QStringLiteral("Helvetia, IOTA "), QStringLiteral("CheckBox2"), 80, 97);
    form.CheckBox3 = makeBox(QStringLiteral("ADIF 3"), QStringLiteral("CheckBox3"), 200, 57);

    // The layout was drawn for a narrower font than most systems have: a
    // caption that does not fit widens its control to the right, never over
    // the next one.
    const std::pair<QWidget*, int> rooms[] = {
        {form.CheckBox1, 80 - 8 - 2},
        {form.CheckBox2, 200 - 80 - 2},
        {form.CheckBox3, 400 - 200 - 2},
        {button, TForm1::kClientWidth - 400 - 8},
    };
    // A control grows to its size hint but not past its room, and it never shrinks. CheckBox1 is
    // 57 wide with room for 80 - 8 - 2 = 70: a hint of 64 makes it 64, one of 90 makes it 70, and
    // one of 50 leaves it at 57. The numbers in rooms repeat the left edges given above, so moving
    // a control means changing both.
    for (const auto& [control, room] : rooms) {
        const int wanted = qMin(control->sizeHint().width(), room);
        if (wanted > control->width())
            control->resize(wanted, control->height());
    }
}

void FormLayout::createLabels(TForm1& form, QWidget* client) {
    // Label2 takes the room its longer text needs at the right end; Label1
    // the rest, for a verdict as long as "No errors, no warnings: 12345 QSOs
    // checked".
    const QFontMetrics metrics(form.font());
    // Wide enough for the longer of the two texts, with 8 pixels to spare, so the label keeps its
    // place whichever direction it shows.
    const int directionWidth =
        qMax(metrics.horizontalAdvance(QStringLiteral("Cabrillo \u2192 ADIF")),
             metrics.horizontalAdvance(QStringLiteral("ADIF \u2192 Cabrillo"))) +
        8;
    const int directionLeft = TForm1::kClientWidth - 8 - directionWidth;

    // In the free room right of "Converting", level with it: nothing else
    // moves when it shows.
    QLabel* count = form.Label1 = new QLabel(client);
    count->setObjectName(QStringLiteral("Label1"));
    // At its drawn width of 75 the button's right() is 474, and 474 + 13 = 487 loses to 488.
    // Widened to 90 it ends at 489, and the label starts at 502 instead.
    const int countLeft = qMax(488, form.Button1->geometry().right() + 13);
    // Ends 9 pixels before Label2, so a wider button takes its room from this label and not from
    // the other.
    count->setGeometry(countLeft, 284, directionLeft - 9 - countLeft, 17);
    // The text is read as markup, so that a link in it can be clicked and sets off linkActivated
    // below.
    count->setTextFormat(Qt::RichText);
    count->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    count->setFocusPolicy(Qt::NoFocus);
    count->setToolTip(QStringLiteral("What the ADIF 3 output could not place"));
    count->hide();
    // The link's address is not used: any link in the label runs the same handler.
    QObject::connect(count, &QLabel::linkActivated, &form, [&form, count] {
        form.runCommand([&form, count] { form.Label1Click(count); });
    });

    // Further right on the same row, quiet: which way Converting goes.
    QLabel* direction = form.Label2 = new QLabel(client);
    direction->setObjectName(QStringLiteral("Label2"));
    // The width works out to directionWidth, with a margin of 8 pixels at the right edge.
    direction->setGeometry(directionLeft, 284, TForm1::kClientWidth - 8 - directionLeft, 17);
    direction->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The palette's colour for placeholder text is paler than normal text and follows the system's
    // colours.
    direction->setForegroundRole(QPalette::PlaceholderText);
    direction->setFocusPolicy(Qt::NoFocus);
    direction->setToolTip(QStringLiteral("Which way Converting goes: that of the log last loaded"));
}

void FormLayout::createMenu(TForm1& form) {
    form.MainMenu1 = form.menuBar();
    form.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = form.File1 = form.MainMenu1->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    // The menu's entry in the bar is an object apart from the menu and gets its own name, so that
    // either can be found.
    file->menuAction()->setObjectName(QStringLiteral("File1Action"));
    // The shortcuts go in pairs by direction: without Shift, Ctrl+O loads Cabrillo and Ctrl+S
    // saves ADIF; with Shift, the same keys load ADIF and save Cabrillo.
    form.LoadCabrillo1 =
        addCommand(form, file, QStringLiteral("Load Cabrillo"), QStringLiteral("LoadCabrillo1"),
                   &TForm1::LoadCabrillo1Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    form.LoadADIF1 =
        addCommand(form, file, QStringLiteral("Load ADIF"), QStringLiteral("LoadADIF1"),
                   &TForm1::LoadADIF1Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    form.SaveADIF1 =
        addCommand(form, file, QStringLiteral("Save ADIF"), QStringLiteral("SaveADIF1"),
                   &TForm1::SaveADIF1Click, QKeySequence(Qt::CTRL | Qt::Key_S));
    form.SaveCabrillo1 =
        addCommand(form, file, QStringLiteral("Save Cabrillo"), QStringLiteral("SaveCabrillo1"),
                   &TForm1::SaveCabrillo1Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Until a Cabrillo log is made here there is nothing to save.
    form.SaveCabrillo1->setEnabled(false);
    form.CheckCabrillo1 =
        addCommand(form, file, QStringLiteral("Check Cabrillo"), QStringLiteral("CheckCabrillo1"),
                   &TForm1::CheckCabrillo1Click, QKeySequence(Qt::CTRL | Qt::Key_K));
    file->addSeparator();
    form.MergeIntoADIF1 =
        addCommand(form, file, QStringLiteral("Merge into ADIF..."),
                   QStringLiteral("MergeIntoADIF1"), &TForm1::MergeIntoADIF1Click);
    form.CabrilloHeader1 =
        addCommand(form, file, QStringLiteral("Cabrillo Header..."),
                   QStringLiteral("CabrilloHeader1"), &TForm1::CabrilloHeader1Click);

    // Added to the bar itself and not to a menu, so a click on it runs the command at once.
    form.Info1 = addCommand(form, form.MainMenu1, QStringLiteral("Info"), QStringLiteral("Info1"),
                            &TForm1::Info1Click);

    QMenu* help = form.Help1 = form.MainMenu1->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->menuAction()->setObjectName(QStringLiteral("Help1Action"));
    form.Manual1 = addCommand(form, help, QStringLiteral("Manual"), QStringLiteral("Manual1"),
                              &TForm1::Manual1Click, QKeySequence(Qt::Key_F1));
}

// Only builds the window; showing it is up to the caller. The form is its parent and deletes it at
// the latest when it is destroyed itself.
QDialog* FormLayout::placeholderInfo(TForm1& form) {
    auto* dialog = new QDialog(&form);
    dialog->setObjectName(QStringLiteral("frmInfo"));
    dialog->setWindowTitle(QStringLiteral("Info"));
    auto* label =
        new QLabel(QStringLiteral("Ravenquay %1").arg(QLatin1StringView(kFileVersion)), dialog);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    dialog->setFixedSize(416, 159);
    return dialog;
}

// Sets the name and filters of the five file dialogs. Folder and proposed file name are left
// alone; FileRequest::remember fills them once a file has been chosen.
void FormLayout::setFileRequests(TForm1& form) {
    const auto request = [](DialogSeam::FileRequest& r, const QString& name, QStringList filters) {
        r.objectName = name;
        r.filters = std::move(filters);
        // Read from r.filters, since the parameter has been moved from by now. The list must not
        // be empty, as front() needs an entry.
        r.selectedFilter = r.filters.front();
    };
    request(form.LoadCab, QStringLiteral("LoadCab"),
            {QStringLiteral("Cabrillo (*.CBR *.cbr)"), QStringLiteral("Text file (*.txt)")});
    request(form.SaveADIF, QStringLiteral("SaveADIF"), {QStringLiteral("ADIF (*.adi)")});
    request(form.LoadADIF, QStringLiteral("LoadADIF"),
            {QStringLiteral("ADIF (*.adi *.adif *.adx)"), QStringLiteral("All files (*)")});
    // Copies the filters of LoadADIF, so it has to come after the call that sets them.
    request(form.MergeLogbook, QStringLiteral("MergeLogbook"), form.LoadADIF.filters);
    request(form.SaveCabrillo, QStringLiteral("SaveCabrillo"),
            {QStringLiteral("Cabrillo (*.log *.cbr)"), QStringLiteral("All files (*)")});
}

} // namespace ravenquay
