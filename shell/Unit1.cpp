// TForm1: the main window's commands, from loading a log to saving what it made.
#include "Unit1.h"

#include "AdifExport.h"
#include "CabrilloHeaderDialog.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "FileLocations.h"
#include "FormLayout.h"
#include "FreedMemory.h"
#include "LineView.h"
#include "LogProblem.h"
#include "LogSave.h"
#include "LogbookMerge.h"
#include "ReportView.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"
#include "WarningList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QUrl>

#include <new>
#include <utility>

namespace ravenquay {

namespace {

QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

} // namespace

TForm1::TForm1(QString programFolder, DialogSeam& dialogs, QWidget* parent)
    : QMainWindow(parent), FormStorage1(*this, QStringLiteral("TForm1")),
      programFolder_(std::move(programFolder)), dialogs_(dialogs), files_(programFolder_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
    // Fixed border, system menu and close button only. Without the fixed-size
    // hint Windows draws a sizing border, which a window manager under Wine
    // takes for leave to maximise.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(FormLayout::windowFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif,
                                   QFontDatabase::GeneralFont));
    setAcceptDrops(true);

    FormLayout::createControls(*this);
    reports_ = std::make_unique<ReportView>(*Label1, *frmWarnings);
    connect(frmWarnings, &WarningList::lineChosen, this, [this](qint64 line) {
        runCommand([this, line] {
            if (reports_->shown() == ReportView::Shown::Problems)
                ProblemChosen(line);
            else
                WarningChosen(line);
        });
    });
    connect(frmWarnings, &WarningList::sourceLineChosen, this,
            [this](qint64 line) { runCommand([this, line] { ProblemChosen(line); }); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        // The problems of a Cabrillo log have nothing to do with ADIF 3.
        if (!on && reports_->shown() != ReportView::Shown::Problems &&
            reports_->shown() != ReportView::Shown::Findings)
            reports_->clear();
    });
    setDirection(Direction::CabrilloToAdif);
    FormLayout::createMenu(*this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    placeholderInfo_ = FormLayout::placeholderInfo(*this);
    infoWindow_ = placeholderInfo_;
    FormLayout::setFileRequests(*this);

    runCommand([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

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
    reports_->clear();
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
    reports_->clear();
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
    reports_->clear();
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
    return files_.contests();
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
        reports_->showWarnings(conversion ? conversion->report() : ConversionReport());
        throw;
    }
    MAdif->setLines(std::move(output));
    reports_->showWarnings(conversion->report());
}

void TForm1::convertToCabrillo() {
    MCab->clear();
    setCabrillo(std::nullopt);
    reports_->clear();
    const ContestTable contests = loadContests();
    CabrilloExport::Result result = exportCabrillo(contests);
    if (const CabrilloExport::Problem* problem = LogProblem::of(result);
        problem && LogProblem::headerSettles(*problem) &&
        editHeader(contests, LogProblem::text(*problem, {})))
        result = exportCabrillo(contests);
    if (const CabrilloExport::Problem* problem = LogProblem::of(result))
        throw Failure(LogProblem::text(*problem, LogProblem::headerSettles(*problem)
                                                     ? QStringLiteral(" in File > Cabrillo Header")
                                                     : QString()));
    if (!result.problems.empty()) {
        reports_->showProblems(result);
        return;
    }
    // The log claims the score its QSO lines give, as ravenquay-convert --cabrillo
    // writes it, unless the header gives one.
    if (const LogScore score = files_.score(contests, result.text(), result.contest);
        score.scored())
        result.claimScore(score.score);
    MCab->setLines(TextFileReader::decodeLines(result.text()));
    // Named as Save Cabrillo proposes to name it.
    cabrilloName_ = LogSave::cabrilloFileName(result.callsign, result.contest);
    reports_->showProblems(result);
    const bool writtenDespite = !result.warnings.empty();
    setCabrillo(std::move(result));
    // The log made is checked, where the check's header table is to be had.
    // A check that passes does not hide what the log was written despite; the
    // findings of one that does not follow it.
    if (files_.canCheck()) {
        CheckReport report = files_.check(contests, MCab->lines());
        const LogScore score = files_.score(contests, MCab->lines());
        report.addScore(score);
        if (!(report.passed() && writtenDespite))
            reports_->showFindings(report, logName(), score, cabrillo_->warnings);
    }
}

void TForm1::CheckCabrillo1Click(QObject*) {
    reports_->clear();
    const ContestTable contests = loadContests();
    CheckReport report = files_.check(contests, MCab->lines());
    const LogScore score = files_.score(contests, MCab->lines());
    report.addScore(score);
    reports_->showFindings(report, logName(), score);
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

void TForm1::Label1Click(QObject*) {
    reports_->showList();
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
    // A merged logbook goes out as its bytes are.
    LogSave::writeBytes(path, merged_->bytes);
}

void TForm1::MergeIntoADIF1Click(QObject*) {
    if (MCab->lines().isEmpty() || direction_ != Direction::CabrilloToAdif)
        throw Failure(QStringLiteral(
            "Load a Cabrillo log first: the merge takes the log in the Cabrillo pane"));
    const QString path = dialogs_.openFileName(this, MergeLogbook);
    if (path.isEmpty())
        return;
    // The merge frees each stage's tables before it builds the next, and the
    // logbook's bytes once it is done: the window, left open, keeps only what
    // it shows if what is freed goes back.
    FreedMemory::returnToSystem();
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
    reports_->showMerge(merge, name);
}

QString TForm1::cabrilloFileName(const QString& callsign, const QString& contest) {
    return LogSave::cabrilloFileName(callsign, contest);
}

void TForm1::SaveCabrillo1Click(QObject*) {
    // The shortcut of a disabled entry does nothing; a direct call neither.
    if (!cabrillo_)
        return;
    SaveCabrillo.fileName = cabrilloFileName(cabrillo_->callsign, cabrillo_->contest);
    const QString path = dialogs_.saveFileName(this, SaveCabrillo);
    if (path.isEmpty())
        return;
    LogSave::writeCabrillo(path, *cabrillo_);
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

QString TForm1::logName() const {
    return cabrilloName_.isEmpty() ? QStringLiteral("Log") : cabrilloName_;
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
