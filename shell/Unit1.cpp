#include "Unit1.h"

#include "AdifExport.h"
#include "AtomicFile.h"
#include "CabrilloCheck.h"
#include "CabrilloHeaderDialog.h"
#include "CountryFile.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "FileLocations.h"
#include "HeaderValues.h"
#include "LineView.h"
#include "LogScorer.h"
#include "LogbookMerge.h"
#include "ScoringTable.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"
#include "WarningList.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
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

// A problem of the whole Cabrillo log in the window's words: what the command
// line gives with --contest or --header is chosen in the Cabrillo Header
// window. where ends the advice (" in File > Cabrillo Header"), or is empty
// inside that window.
QString logProblemText(const CabrilloExport::Problem& problem, const QString& where) {
    using Cause = CabrilloExport::Cause;
    switch (problem.cause) {
    case Cause::NoContest:
        return QStringLiteral("No record names its contest: choose it%1").arg(where);
    case Cause::SeveralContests:
        return QStringLiteral("The log holds several contests, %1: choose one%2")
            .arg(problem.contests.join(QStringLiteral(", ")), where);
    case Cause::NoCallsign:
        return QStringLiteral("No record has STATION_CALLSIGN or OPERATOR: give the callsign%1")
            .arg(where);
    case Cause::NoRecordOfContest:
        return QStringLiteral("No record is of the contest chosen%1; the records name %2")
            .arg(where.isEmpty() ? QStringLiteral(" here") : where,
                 problem.contests.join(QStringLiteral(", ")));
    case Cause::Record:
    case Cause::Log:
        break;
    }
    // The core writes for a line after the file's name: a sentence here.
    QString text = problem.message;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The one problem of a log that gave no record problems, or null.
const CabrilloExport::Problem* logProblem(const CabrilloExport::Result& result) {
    if (result.problems.size() != 1 ||
        result.problems.front().cause == CabrilloExport::Cause::Record)
        return nullptr;
    return &result.problems.front();
}

// Whether the Cabrillo Header window can settle the problem.
bool headerSettles(const CabrilloExport::Problem& problem) {
    using Cause = CabrilloExport::Cause;
    return problem.cause == Cause::NoContest || problem.cause == Cause::SeveralContests ||
           problem.cause == Cause::NoCallsign || problem.cause == Cause::NoRecordOfContest;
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
    LoadADIF.objectName = QStringLiteral("LoadADIF");
    LoadADIF.filters = {QStringLiteral("ADIF (*.adi *.adif *.adx)"),
                        QStringLiteral("All files (*)")};
    LoadADIF.selectedFilter = LoadADIF.filters.front();
    MergeLogbook.objectName = QStringLiteral("MergeLogbook");
    MergeLogbook.filters = LoadADIF.filters;
    MergeLogbook.selectedFilter = MergeLogbook.filters.front();
    SaveCabrillo.objectName = QStringLiteral("SaveCabrillo");
    SaveCabrillo.filters = {QStringLiteral("Cabrillo (*.log *.cbr)"),
                            QStringLiteral("All files (*)")};
    SaveCabrillo.selectedFilter = SaveCabrillo.filters.front();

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

    createOptionRow(client);
    createLabels(client);

    frmWarnings = new WarningList(this);
    connect(frmWarnings, &WarningList::lineChosen, this, [this](qint64 line) {
        runCommand([this, line] {
            if (showingProblems_)
                ProblemChosen(line);
            else
                WarningChosen(line);
        });
    });

    frmCabrilloHeader = new CabrilloHeaderDialog(dialogs_, this);
}

void TForm1::createOptionRow(QWidget* client) {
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
        // The problems of a Cabrillo log have nothing to do with ADIF 3.
        if (!on && !showingProblems_ && !showingFindings_)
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
}

void TForm1::createLabels(QWidget* client) {
    // Label2 takes the room its longer text needs at the right end; Label1
    // the rest, for a verdict as long as "No errors, no warnings: 12345 QSOs
    // checked".
    const QFontMetrics metrics(font());
    const int directionWidth =
        qMax(metrics.horizontalAdvance(QStringLiteral("Cabrillo \u2192 ADIF")),
             metrics.horizontalAdvance(QStringLiteral("ADIF \u2192 Cabrillo"))) +
        8;
    const int directionLeft = kClientWidth - 8 - directionWidth;

    // In the free room right of "Converting", level with it: nothing else
    // moves when it shows.
    Label1 = new QLabel(client);
    Label1->setObjectName(QStringLiteral("Label1"));
    const int countLeft = qMax(488, Button1->geometry().right() + 13);
    Label1->setGeometry(countLeft, 284, directionLeft - 9 - countLeft, 17);
    Label1->setTextFormat(Qt::RichText);
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label1->setFocusPolicy(Qt::NoFocus);
    Label1->setToolTip(QStringLiteral("What the ADIF 3 output could not place"));
    Label1->hide();
    connect(Label1, &QLabel::linkActivated, this,
            [this] { runCommand([this] { Label1Click(Label1); }); });

    // Further right on the same row, quiet: which way Converting goes.
    Label2 = new QLabel(client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(directionLeft, 284, kClientWidth - 8 - directionLeft, 17);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setForegroundRole(QPalette::PlaceholderText);
    Label2->setFocusPolicy(Qt::NoFocus);
    Label2->setToolTip(QStringLiteral("Which way Converting goes: that of the log last loaded"));
    setDirection(Direction::CabrilloToAdif);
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

    LoadADIF1 = File1->addAction(QStringLiteral("Load ADIF"));
    LoadADIF1->setObjectName(QStringLiteral("LoadADIF1"));
    LoadADIF1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(LoadADIF1, &QAction::triggered, this,
            [this] { runCommand([this] { LoadADIF1Click(LoadADIF1); }); });

    SaveADIF1 = File1->addAction(QStringLiteral("Save ADIF"));
    SaveADIF1->setObjectName(QStringLiteral("SaveADIF1"));
    SaveADIF1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(SaveADIF1, &QAction::triggered, this,
            [this] { runCommand([this] { SaveADIF1Click(SaveADIF1); }); });

    SaveCabrillo1 = File1->addAction(QStringLiteral("Save Cabrillo"));
    SaveCabrillo1->setObjectName(QStringLiteral("SaveCabrillo1"));
    SaveCabrillo1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveCabrillo1->setEnabled(cabrillo_.has_value());
    connect(SaveCabrillo1, &QAction::triggered, this,
            [this] { runCommand([this] { SaveCabrillo1Click(SaveCabrillo1); }); });

    CheckCabrillo1 = File1->addAction(QStringLiteral("Check Cabrillo"));
    CheckCabrillo1->setObjectName(QStringLiteral("CheckCabrillo1"));
    CheckCabrillo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(CheckCabrillo1, &QAction::triggered, this,
            [this] { runCommand([this] { CheckCabrillo1Click(CheckCabrillo1); }); });

    File1->addSeparator();
    MergeIntoADIF1 = File1->addAction(QStringLiteral("Merge into ADIF..."));
    MergeIntoADIF1->setObjectName(QStringLiteral("MergeIntoADIF1"));
    connect(MergeIntoADIF1, &QAction::triggered, this,
            [this] { runCommand([this] { MergeIntoADIF1Click(MergeIntoADIF1); }); });

    CabrilloHeader1 = File1->addAction(QStringLiteral("Cabrillo Header..."));
    CabrilloHeader1->setObjectName(QStringLiteral("CabrilloHeader1"));
    connect(CabrilloHeader1, &QAction::triggered, this,
            [this] { runCommand([this] { CabrilloHeader1Click(CabrilloHeader1); }); });

    Info1 = MainMenu1->addAction(QStringLiteral("Info"));
    Info1->setObjectName(QStringLiteral("Info1"));
    connect(Info1, &QAction::triggered, this,
            [this] { runCommand([this] { Info1Click(Info1); }); });

    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->menuAction()->setObjectName(QStringLiteral("Help1Action"));
    Manual1 = Help1->addAction(QStringLiteral("Manual"));
    Manual1->setObjectName(QStringLiteral("Manual1"));
    Manual1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(Manual1, &QAction::triggered, this,
            [this] { runCommand([this] { Manual1Click(Manual1); }); });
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
    // The warnings list and the header window keep their places as this one does.
    for (FormStorage* storage :
         {&FormStorage1, &frmWarnings->FormStorage1, &frmCabrilloHeader->FormStorage1}) {
        storage->setIniFileName(locations.settingsFile(), FormStorage::Folder::MadeAtFirstWrite);
        storage->setFailureHandler(
            [this](const Failure& failure) { ErrorBox::show(dialogs_, this, failure.message()); });
    }
    header_ = CabrilloHeader::load(locations.settingsFile());
    modelist = std::make_unique<ModeTable>();
    modelist->LoadModeTable(locations.modeTableFolder());
}

void TForm1::LoadCabrillo1Click(QObject*) {
    MCab->clear();
    setCabrillo(std::nullopt);
    clearWarnings();
    const QString path = dialogs_.openFileName(this, LoadCab);
    if (path.isEmpty())
        return;
    MCab->setLines(TextFileReader::readFile(path));
    cabrilloName_ = QFileInfo(path).fileName();
    setDirection(Direction::CabrilloToAdif);
}

void TForm1::LoadLog(const QString& path) {
    merged_.reset();
    MCab->clear();
    setCabrillo(std::nullopt);
    clearWarnings();
    MCab->setLines(TextFileReader::readFile(path));
    cabrilloName_ = QFileInfo(path).fileName();
    setDirection(Direction::CabrilloToAdif);
}

void TForm1::LoadADIF1Click(QObject*) {
    const QString path = dialogs_.openFileName(this, LoadADIF);
    if (!path.isEmpty())
        LoadAdifLog(path);
}

void TForm1::OpenLog(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    const bool adif = suffix.compare(u"adi", Qt::CaseInsensitive) == 0 ||
                      suffix.compare(u"adif", Qt::CaseInsensitive) == 0 ||
                      suffix.compare(u"adx", Qt::CaseInsensitive) == 0;
    if (adif)
        LoadAdifLog(path);
    else
        LoadLog(path);
}

void TForm1::LoadAdifLog(const QString& path) {
    // Read before anything is cleared: a file that fails loses nothing.
    LineList lines = TextFileReader::readFile(path);
    merged_.reset();
    MCab->clear();
    setCabrillo(std::nullopt);
    clearWarnings();
    MAdif->setLines(std::move(lines));
    adifPath_ = path;
    cabrilloName_.clear();
    setDirection(Direction::AdifToCabrillo);
}

void TForm1::setDirection(Direction direction) {
    direction_ = direction;
    // The listener layout, the reference and ADIF 3 are of the Cabrillo -> ADIF direction.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        box->setEnabled(direction == Direction::CabrilloToAdif);
    Label2->setText(direction == Direction::CabrilloToAdif
                        ? QStringLiteral("Cabrillo \u2192 ADIF")
                        : QStringLiteral("ADIF \u2192 Cabrillo"));
}

void TForm1::setCabrillo(std::optional<CabrilloExport::Result> log) {
    cabrillo_ = std::move(log);
    SaveCabrillo1->setEnabled(cabrillo_.has_value());
}

ContestTable TForm1::loadContests() const {
    const FileLocations locations = FileLocations::forProgram(programFolder_);
    ContestTable contests = ContestTable::load(locations.contestTableFiles());
    // Read afresh each time, as the tables are, so that a newer file counts at once.
    if (const QString cty = locations.countryFile(); !cty.isEmpty())
        contests.setCountryFile(std::make_shared<const CountryFile>(CountryFile::read(cty)));
    return contests;
}

void TForm1::Button1Click(QObject*) {
    if (direction_ == Direction::AdifToCabrillo) {
        convertToCabrillo();
        return;
    }
    merged_.reset();
    MAdif->clear();
    AdifExport::Settings settings;
    settings.options = {CheckBox1->isChecked(), CheckBox2->isChecked()};
    settings.format =
        CheckBox3->isChecked() ? AdifExport::Format::Adif3 : AdifExport::Format::Classic;
    const ModeTable noModes;
    ContestTable contests;
    std::optional<AdifExport> conversion;
    LineList output;
    try {
        // A table that does not parse stops the conversion before it starts.
        if (settings.format == AdifExport::Format::Adif3)
            contests = loadContests();
        conversion.emplace(modelist ? *modelist : noModes, contests, settings);
        conversion->convert(MCab->lines(), state, output);
    } catch (...) {
        // The records made before the failing line stay, and so do their
        // warnings.
        MAdif->setLines(std::move(output));
        showWarnings(conversion ? conversion->report() : ConversionReport());
        throw;
    }
    MAdif->setLines(std::move(output));
    showWarnings(conversion->report());
}

void TForm1::convertToCabrillo() {
    MCab->clear();
    setCabrillo(std::nullopt);
    clearWarnings();
    const ContestTable contests = loadContests();
    CabrilloExport::Result result = exportCabrillo(contests);
    if (const CabrilloExport::Problem* problem = logProblem(result);
        problem && headerSettles(*problem) && editHeader(contests, logProblemText(*problem, {})))
        result = exportCabrillo(contests);
    if (const CabrilloExport::Problem* problem = logProblem(result))
        throw Failure(logProblemText(*problem, headerSettles(*problem)
                                                   ? QStringLiteral(" in File > Cabrillo Header")
                                                   : QString()));
    if (!result.problems.empty()) {
        showProblems(result);
        return;
    }
    // The log claims the score its QSO lines give, as ravenquay-convert --cabrillo
    // writes it, unless the header gives one.
    if (const LogScore score = scoreText(contests, result.text(), result.contest); score.scored())
        result.claimScore(score.score);
    MCab->setLines(TextFileReader::decodeLines(result.text()));
    // Named as Save Cabrillo proposes to name it.
    cabrilloName_ = cabrilloFileName(result.callsign, result.contest);
    showProblems(result);
    const bool writtenDespite = !result.warnings.empty();
    setCabrillo(std::move(result));
    // The log made is checked, where the check's header table is to be had.
    // A check that passes does not hide what the log was written despite.
    if (QFileInfo::exists(FileLocations::forProgram(programFolder_).headerTableFile())) {
        CheckReport report = checkLog(contests);
        const LogScore score = scoreLog(contests);
        report.addScore(score);
        if (!(report.passed() && writtenDespite))
            showFindings(report, score);
    }
}

LogScore TForm1::scoreLog(const ContestTable& contests) const {
    return scoreWith(contests,
                     [this](const LogScorer& scorer) { return scorer.score(MCab->lines()); });
}

LogScore TForm1::scoreText(const ContestTable& contests, const QByteArray& log,
                           const QString& contest) const {
    return scoreWith(contests, [&log, &contest](const LogScorer& scorer) {
        return scorer.score(QByteArrayView(log), contest);
    });
}

LogScore TForm1::scoreWith(const ContestTable& contests,
                           const std::function<LogScore(const LogScorer&)>& count) const {
    try {
        const ScoringTable scoring =
            ScoringTable::load(FileLocations::forProgram(programFolder_).scoringTableFiles());
        return count(LogScorer(contests, scoring, contests.countryFile().get()));
    } catch (const Failure& failure) {
        // A scoring table that does not read costs the score, not the check.
        LogScore none;
        none.unscored = failure.message();
        return none;
    }
}

CheckReport TForm1::checkLog(const ContestTable& contests) const {
    HeaderValues header;
    header.readFile(FileLocations::forProgram(programFolder_).headerTableFile());
    return CabrilloCheck(contests, header).check(MCab->lines());
}

void TForm1::CheckCabrillo1Click(QObject*) {
    clearWarnings();
    const ContestTable contests = loadContests();
    CheckReport report = checkLog(contests);
    const LogScore score = scoreLog(contests);
    report.addScore(score);
    showFindings(report, score);
}

void TForm1::showFindings(const CheckReport& report, const LogScore& score) {
    const auto count = [](qint64 n, const char* what) {
        return QStringLiteral("%1 %2%3")
            .arg(n)
            .arg(QLatin1StringView(what))
            .arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    // A log that passed says so: a bare "0 warnings" leaves the user guessing.
    // Beside Converting there is room for the claimed score or the count of
    // QSOs, not both: the score goes there, the whole verdict in the list.
    const QString text =
        report.passed()       ? (report.score ? QStringLiteral("No errors, no warnings: claimed "
                                                                     "score %1")
                                              .arg(*report.score)
                                              : report.verdict())
        : report.errors() > 0 ? count(report.errors(), "error") + QStringLiteral(", ") +
                                    count(report.warnings(), "warning")
                              : count(report.warnings(), "warning");
    Label1->setText(QStringLiteral("<a href=\"findings\">%1</a>").arg(text));
    Label1->setToolTip(report.passed() && report.score
                           ? report.verdict()
                           : QStringLiteral("What a contest's robot would say of the log"));
    Label1->show();
    frmWarnings->setFindings(
        report, cabrilloName_.isEmpty() ? QStringLiteral("Log") : cabrilloName_, score);
    showingProblems_ = false;
    showingFindings_ = true;
}

CabrilloExport::Result TForm1::exportCabrillo(const ContestTable& contests) const {
    return CabrilloExport(contests, header_.settings()).fromFile(adifPath_);
}

bool TForm1::editHeader(const ContestTable& contests, const QString& note) {
    QStringList names;
    for (const Contest* contest : contests.contests())
        names.append(contest->names.front());
    frmCabrilloHeader->setContests(names);
    frmCabrilloHeader->setHeader(header_);
    frmCabrilloHeader->setNote(note);
    frmCabrilloHeader->setResult(QDialog::Rejected);
    dialogs_.execModal(frmCabrilloHeader);
    if (frmCabrilloHeader->result() != QDialog::Accepted)
        return false;
    header_ = frmCabrilloHeader->header();
    // Values the file cannot keep still head the logs made until the program ends.
    try {
        header_.save(FormStorage1.iniFileName());
    } catch (const Failure& failure) {
        ErrorBox::show(dialogs_, this, failure.message());
    }
    return true;
}

void TForm1::CabrilloHeader1Click(QObject*) {
    editHeader(loadContests(), QString());
}

void TForm1::showProblems(const CabrilloExport::Result& result) {
    if (result.problems.empty()) {
        // A log made: what it was written despite, if anything.
        if (result.warnings.empty())
            return;
        const qsizetype count = static_cast<qsizetype>(
            std::count_if(result.warnings.begin(), result.warnings.end(),
                          [](const CabrilloExport::Problem& w) { return w.record > 0; }));
        const qsizetype shown = count > 0 ? count : 1;
        Label1->setText(QStringLiteral("<a href=\"warnings\">%1 warning%2</a>")
                            .arg(shown)
                            .arg(shown == 1 ? QString() : QStringLiteral("s")));
        Label1->setToolTip(QStringLiteral("What the Cabrillo log was written despite"));
        Label1->show();
        frmWarnings->setProblems(result.warnings, QStringLiteral("Warnings"));
        showingProblems_ = true;
        return;
    }
    const qsizetype count = result.unconvertible;
    Label1->setText(QStringLiteral("<a href=\"problems\">%1 problem%2</a>")
                        .arg(count)
                        .arg(count == 1 ? QString() : QStringLiteral("s")));
    Label1->setToolTip(QStringLiteral("The records that cannot be converted"));
    Label1->show();
    // The warnings of the records that could be written follow.
    std::vector<CabrilloExport::Problem> all = result.problems;
    all.insert(all.end(), result.warnings.begin(), result.warnings.end());
    frmWarnings->setProblems(all);
    showingProblems_ = true;
    showingFindings_ = false;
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
    Label1->setToolTip(QStringLiteral("What the ADIF 3 output could not place"));
    Label1->show();
    frmWarnings->setReport(report);
    showingProblems_ = false;
    showingFindings_ = false;
}

void TForm1::clearWarnings() {
    Label1->hide();
    Label1->clear();
    frmWarnings->clear();
    showingProblems_ = false;
    showingFindings_ = false;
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

void TForm1::ProblemChosen(qint64 line) {
    MAdif->selectLine(line - 1);
    raise();
    activateWindow();
    MAdif->setFocus(Qt::OtherFocusReason);
}

void TForm1::SaveADIF1Click(QObject*) {
    SaveADIF.fileName = merged_ ? merged_->name : state.call + QStringLiteral(".adi");
    const QString path = dialogs_.saveFileName(this, SaveADIF);
    if (path.isEmpty())
        return;
    if (!merged_) {
        TextFileWriter::writeFile(path, MAdif->lines());
        return;
    }
    // A merged logbook goes out as its bytes are, in one step.
    AtomicFile file(path);
    if (!file.open() || !file.write(merged_->bytes) || !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

void TForm1::MergeIntoADIF1Click(QObject*) {
    if (MCab->lines().isEmpty() || direction_ != Direction::CabrilloToAdif)
        throw Failure(QStringLiteral(
            "Load a Cabrillo log first: the merge takes the log in the Cabrillo pane"));
    const QString path = dialogs_.openFileName(this, MergeLogbook);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(TextFileReader::openFailureMessage(path, file.errorString()));
    const ModeTable noModes;
    const ContestTable contests = loadContests();
    LogbookMerge merge(modelist ? *modelist : noModes, contests);
    const QString name = QFileInfo(path).fileName();
    merge.addLog(MCab->lines(),
                 cabrilloName_.isEmpty() ? QStringLiteral("the Cabrillo log") : cabrilloName_);
    // A logbook that cannot be read changes nothing.
    merge.merge(bytes, name);
    Merged result{merge.merged(), name};
    MAdif->setLines(TextFileReader::decodeLines(result.bytes));
    merged_ = std::move(result);
    showMergeReport(merge, name);
}

void TForm1::showMergeReport(const LogbookMerge& merge, const QString& logbook) {
    const std::vector<LogbookMerge::Message> messages = merge.messages();
    std::vector<CabrilloExport::Problem> rows;
    for (const LogbookMerge::Message& m : messages)
        rows.push_back({m.subject + QStringLiteral(": ") + m.text});
    const LogbookMerge::Counts& counts = merge.counts();
    Label1->setText(QStringLiteral("<a href=\"merge\">%1 of %2 matched</a>")
                        .arg(counts.matched)
                        .arg(counts.lines));
    Label1->setToolTip(QStringLiteral("What the merge into %1 did and found").arg(logbook));
    Label1->show();
    frmWarnings->setProblems(rows, QStringLiteral("Merge into %1").arg(logbook));
    showingProblems_ = true;
    showingFindings_ = false;
}

QString TForm1::cabrilloFileName(const QString& callsign, const QString& contest) {
    QString name = callsign + u'-' + contest;
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    return name + QStringLiteral(".log");
}

void TForm1::SaveCabrillo1Click(QObject*) {
    // The shortcut of a disabled entry does nothing; a direct call neither.
    if (!cabrillo_)
        return;
    SaveCabrillo.fileName = cabrilloFileName(cabrillo_->callsign, cabrillo_->contest);
    const QString path = dialogs_.saveFileName(this, SaveCabrillo);
    if (path.isEmpty())
        return;
    AtomicFile file(path);
    if (!file.open() ||
        !cabrillo_->write([&file](QByteArrayView bytes) { return file.write(bytes); }) ||
        !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

void TForm1::Info1Click(QObject*) {
    dialogs_.execModal(infoWindow());
}

void TForm1::Manual1Click(QObject*) {
    const QString index = FileLocations::forProgram(programFolder_).manualIndex();
    if (!QFileInfo(index).isFile())
        throw Failure(QStringLiteral("The manual is not installed: %1 is missing")
                          .arg(QDir::toNativeSeparators(index)));
    if (!dialogs_.openUrl(QUrl::fromLocalFile(index)))
        throw Failure(
            QStringLiteral("No program opens the manual %1").arg(QDir::toNativeSeparators(index)));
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
        this, [this, path] { runCommand([this, path] { OpenLog(path); }); }, Qt::QueuedConnection);
}

} // namespace ravenquay
