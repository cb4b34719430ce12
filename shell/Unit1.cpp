#include "Unit1.h"

#include "Adif3Conversion.h"
#include "ConversionRun.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "FileLocations.h"
#include "LineView.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"
#include "WarningList.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <new>
#include <utility>

namespace ravenquay {

namespace {

constexpr int kFontPixels = 11;

// The named face where it is installed; otherwise the system's nearest one of
// the same kind.
QFont windowFont(const QString& family, QFont::StyleHint hint, QFontDatabase::SystemFont fallback) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(kFontPixels);
    // A fixed-pitch face is needed for the panes: their columns are laid out
    // on a grid.
    if (hint == QFont::TypeWriter && !QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(fallback);
        font.setPixelSize(kFontPixels);
    }
    return font;
}

QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

// Stands in for the Info window until the program sets the real one.
QDialog* makePlaceholderInfo(QWidget* parent) {
    auto* dialog = new QDialog(parent);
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

} // namespace

TForm1::TForm1(QString programFolder, DialogSeam& dialogs, QWidget* parent)
    : QMainWindow(parent), FormStorage1(*this, QStringLiteral("TForm1")),
      programFolder_(std::move(programFolder)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
    // Fixed border, system menu and close button only. Without the fixed-size
    // hint Windows draws a sizing border, which a window manager under Wine
    // takes for leave to maximise.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(
        windowFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, QFontDatabase::GeneralFont));
    setAcceptDrops(true);

    createControls();
    createMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    placeholderInfo_ = makePlaceholderInfo(this);
    infoWindow_ = placeholderInfo_;

    LoadCab.objectName = QStringLiteral("LoadCab");
    LoadCab.filters = {QStringLiteral("Cabrillo (*.CBR *.cbr)"),
                       QStringLiteral("Text file (*.txt)")};
    LoadCab.selectedFilter = LoadCab.filters.front();
    SaveADIF.objectName = QStringLiteral("SaveADIF");
    SaveADIF.filters = {QStringLiteral("ADIF (*.adi)")};
    SaveADIF.selectedFilter = SaveADIF.filters.front();

    runCommand([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    const QFont paneFont =
        windowFont(QStringLiteral("Courier New"), QFont::TypeWriter, QFontDatabase::FixedFont);
    const auto makePane = [&](const QString& frameName, const QString& caption, int left,
                              const QString& paneName) {
        auto* frame = new QGroupBox(caption, client);
        frame->setObjectName(frameName);
        frame->setGeometry(left, 8, 430, 265);
        auto* pane = new LineView(frame);
        pane->setObjectName(paneName);
        pane->setAccessibleName(caption);
        pane->setFont(paneFont);
        pane->setGeometry(2, 15, 426, 248);
        pane->setFocusPolicy(Qt::ClickFocus);
        return std::pair{frame, pane};
    };
    std::tie(GroupBox1, MCab) = makePane(QStringLiteral("GroupBox1"), QStringLiteral("Cabrillo"), 8,
                                         QStringLiteral("MCab"));
    std::tie(GroupBox2, MAdif) =
        makePane(QStringLiteral("GroupBox2"), QStringLiteral("ADIF"), 440, QStringLiteral("MAdif"));

    Button1 = new QPushButton(QStringLiteral("Converting"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(400, 280, 75, 25);
    Button1->setFocusPolicy(Qt::ClickFocus);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runCommand([this] { Button1Click(Button1); }); });

    CheckBox1 = new QCheckBox(QStringLiteral("SWL"), client);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 280, 57, 17);
    CheckBox1->setFocusPolicy(Qt::ClickFocus);

    CheckBox2 = new QCheckBox(QStringLiteral("Helvetia, IOTA "), client);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(80, 280, 97, 17);
    CheckBox2->setFocusPolicy(Qt::ClickFocus);

    CheckBox3 = new QCheckBox(QStringLiteral("ADIF 3"), client);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(200, 280, 57, 17);
    CheckBox3->setFocusPolicy(Qt::ClickFocus);
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            clearWarnings();
    });

    // The layout was drawn for a narrower font than most systems have: a
    // caption that does not fit widens its control to the right, never over
    // the next one.
    for (QWidget* control : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                             static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(Button1)}) {
        const int room = control == CheckBox1   ? 80 - 8 - 2
                         : control == CheckBox2 ? 200 - 80 - 2
                         : control == CheckBox3 ? 400 - 200 - 2
                                                : kClientWidth - 400 - 8;
        const int wanted = qMin(control->sizeHint().width(), room);
        if (wanted > control->width())
            control->resize(wanted, control->height());
    }

    // In the free room right of "Converting", level with it: nothing else
    // moves when it shows.
    Label1 = new QLabel(client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(qMax(488, Button1->geometry().right() + 13), 284, 160, 17);
    Label1->setTextFormat(Qt::RichText);
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label1->setFocusPolicy(Qt::NoFocus);
    Label1->setToolTip(QStringLiteral("What the ADIF 3 output could not place"));
    Label1->hide();
    connect(Label1, &QLabel::linkActivated, this,
            [this] { runCommand([this] { Label1Click(Label1); }); });

    frmWarnings = new WarningList(this);
    connect(frmWarnings, &WarningList::lineChosen, this,
            [this](qint64 line) { runCommand([this, line] { WarningChosen(line); }); });
}

void TForm1::createMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->menuAction()->setObjectName(QStringLiteral("File1Action"));

    LoadCabrillo1 = File1->addAction(QStringLiteral("Load Cabrillo"));
    LoadCabrillo1->setObjectName(QStringLiteral("LoadCabrillo1"));
    LoadCabrillo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(LoadCabrillo1, &QAction::triggered, this,
            [this] { runCommand([this] { LoadCabrillo1Click(LoadCabrillo1); }); });

    SaveADIF1 = File1->addAction(QStringLiteral("Save ADIF"));
    SaveADIF1->setObjectName(QStringLiteral("SaveADIF1"));
    SaveADIF1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(SaveADIF1, &QAction::triggered, this,
            [this] { runCommand([this] { SaveADIF1Click(SaveADIF1); }); });

    Info1 = MainMenu1->addAction(QStringLiteral("Info"));
    Info1->setObjectName(QStringLiteral("Info1"));
    connect(Info1, &QAction::triggered, this,
            [this] { runCommand([this] { Info1Click(Info1); }); });
}

void TForm1::runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const Failure& failure) {
        ErrorBox::show(dialogs_, this, failure.message());
    } catch (const std::bad_alloc&) {
        ErrorBox::show(dialogs_, this, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        ErrorBox::show(dialogs_, this, QString::fromLocal8Bit(error.what()));
    }
}

void TForm1::FormCreate(QObject*) {
    const FileLocations locations = FileLocations::forProgram(programFolder_);
    FormStorage1.setIniFileName(locations.settingsFile(), FormStorage::Folder::MadeAtFirstWrite);
    FormStorage1.setFailureHandler(
        [this](const Failure& failure) { ErrorBox::show(dialogs_, this, failure.message()); });
    modelist = std::make_unique<ModeTable>();
    modelist->LoadModeTable(locations.modeTableFolder());
}

void TForm1::LoadCabrillo1Click(QObject*) {
    MCab->clear();
    clearWarnings();
    const QString path = dialogs_.openFileName(this, LoadCab);
    if (path.isEmpty())
        return;
    MCab->setLines(TextFileReader::readFile(path));
}

void TForm1::LoadLog(const QString& path) {
    MCab->clear();
    clearWarnings();
    MCab->setLines(TextFileReader::readFile(path));
}

void TForm1::Button1Click(QObject*) {
    MAdif->clear();
    const ConversionOptions options{CheckBox1->isChecked(), CheckBox2->isChecked()};
    const ModeTable noModes;
    LineList output;
    ConversionReport report;
    try {
        if (CheckBox3->isChecked()) {
            // A table that does not parse stops the conversion before it starts.
            const ContestTable contests =
                ContestTable::load(FileLocations::forProgram(programFolder_).contestTableFiles());
            Adif3Conversion::run(MCab->lines(), state, modelist ? *modelist : noModes, contests,
                                 options, QDateTime::currentDateTimeUtc(), output, &report);
        } else
            ConversionRun::run(MCab->lines(), state, modelist ? *modelist : noModes, options,
                               output);
    } catch (...) {
        // The records made before the failing line stay, and so do their
        // warnings.
        MAdif->setLines(std::move(output));
        showWarnings(report);
        throw;
    }
    MAdif->setLines(std::move(output));
    showWarnings(report);
}

void TForm1::showWarnings(const ConversionReport& report) {
    if (report.isEmpty()) {
        clearWarnings();
        return;
    }
    const qint64 count = report.count();
    Label1->setText(QStringLiteral("<a href=\"warnings\">%1 warning%2</a>")
                        .arg(count)
                        .arg(count == 1 ? QString() : QStringLiteral("s")));
    Label1->show();
    frmWarnings->setReport(report);
}

void TForm1::clearWarnings() {
    Label1->hide();
    Label1->clear();
    frmWarnings->clear();
}

void TForm1::Label1Click(QObject*) {
    frmWarnings->show();
    frmWarnings->raise();
    frmWarnings->activateWindow();
}

void TForm1::WarningChosen(qint64 line) {
    MCab->selectLine(line - 1);
    raise();
    activateWindow();
    MCab->setFocus(Qt::OtherFocusReason);
}

void TForm1::SaveADIF1Click(QObject*) {
    SaveADIF.fileName = state.call + QStringLiteral(".adi");
    const QString path = dialogs_.saveFileName(this, SaveADIF);
    if (path.isEmpty())
        return;
    TextFileWriter::writeFile(path, MAdif->lines());
}

void TForm1::Info1Click(QObject*) {
    dialogs_.execModal(infoWindow());
}

void TForm1::FormClose(QObject*) {
    modelist.reset();
}

QString TForm1::Mode(const QString& mode) const {
    return modelist ? modelist->Mode(mode) : ModeTable().Mode(mode);
}

void TForm1::setInfoWindow(QDialog* window) {
    infoWindow_ = window ? window : placeholderInfo_;
}

QDialog* TForm1::infoWindow() const {
    return infoWindow_ ? infoWindow_.data() : placeholderInfo_;
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        runCommand([this] { FormClose(this); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop is over, so the source is not kept waiting by a big
    // log or an error box.
    QMetaObject::invokeMethod(
        this, [this, path] { runCommand([this, path] { LoadLog(path); }); }, Qt::QueuedConnection);
}

} // namespace ravenquay
