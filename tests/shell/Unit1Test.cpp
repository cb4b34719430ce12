#include "Unit1.h"

#include "ErrorBox.h"
#include "FakeDialogSeam.h"
#include "LineView.h"
#include "TestSupport.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "WarningList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using ravenquay::ErrorBox;
using ravenquay::LineList;
using ravenquay::LineView;
using ravenquay::TextFileReader;
using ravenquay::TForm1;
using ravenquay::WarningList;
using testsupport::fixture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

QString sample() {
    return QStringLiteral(RAVENQUAY_SAMPLE);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(RAVENQUAY_MODE_TABLE), programDir.filePath("MODE.txt")));
        form = std::make_unique<TForm1>(programDir.path(), dialogs);
    }

    void load(const QString& path) {
        dialogs.openAnswers.push_back({path, {}});
        form->LoadCabrillo1->trigger();
    }
    void convert(bool listener = false) {
        form->CheckBox1->setChecked(listener);
        form->Button1->click();
    }
    void save(const QString& path) {
        dialogs.saveAnswers.push_back({path, {}});
        form->SaveADIF1->trigger();
    }
    static QStringList text(const LineView* pane) { return pane->lines().toStringList(); }
    QStringList errors() const {
        QStringList out;
        for (const auto& box : dialogs.errorBoxes)
            out.append(box.text);
        return out;
    }

    QTemporaryDir programDir;
    QTemporaryDir work;
    FakeDialogSeam dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    const struct {
        const char* name;
        QWidget* member;
        QRect geometry;
        QString caption;
    } controls[] = {
        {"GroupBox1", form->GroupBox1, QRect(8, 8, 430, 265), QStringLiteral("Cabrillo")},
        {"GroupBox2", form->GroupBox2, QRect(440, 8, 430, 265), QStringLiteral("ADIF")},
        {"MCab", form->MCab, QRect(2, 15, 426, 248), QString()},
        {"MAdif", form->MAdif, QRect(2, 15, 426, 248), QString()},
        {"Button1", form->Button1, QRect(400, 280, 75, 25), QStringLiteral("Converting")},
        {"CheckBox1", form->CheckBox1, QRect(8, 280, 57, 17), QStringLiteral("SWL")},
        {"CheckBox2", form->CheckBox2, QRect(80, 280, 97, 17), QStringLiteral("Helvetia, IOTA ")},
        {"CheckBox3", form->CheckBox3, QRect(200, 280, 57, 17), QStringLiteral("ADIF 3")},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(c.name)), c.member);
        if (qobject_cast<QAbstractButton*>(c.member)) {
            // Place and height as laid out; wider only when the caption needs it.
            EXPECT_EQ(c.member->pos(), c.geometry.topLeft());
            EXPECT_EQ(c.member->height(), c.geometry.height());
            EXPECT_EQ(c.member->width(), qMax(c.geometry.width(), c.member->sizeHint().width()));
        } else {
            EXPECT_EQ(c.member->geometry(), c.geometry);
        }
        // Nothing in the window is reached with the Tab key.
        EXPECT_FALSE(c.member->focusPolicy() & Qt::TabFocus);
        if (auto* box = qobject_cast<QGroupBox*>(c.member)) {
            EXPECT_EQ(box->title(), c.caption);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(c.member)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    EXPECT_EQ(form->MCab->parentWidget(), form->GroupBox1);
    EXPECT_EQ(form->MAdif->parentWidget(), form->GroupBox2);
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_FALSE(form->CheckBox3->isChecked());
    EXPECT_LE(form->CheckBox2->geometry().right(), 200);
    for (LineView* pane : {form->MCab, form->MAdif}) {
        EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(pane->font().pixelSize(), 11);
        EXPECT_TRUE(QFontInfo(pane->font()).fixedPitch());
    }
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(MainWindowTest, WindowHasAFixedClientAreaCaptionAndOnlyACloseButton) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ravenquay 1.0.0.2"));
    EXPECT_EQ(form->centralWidget()->size(), QSize(876, 311));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->size().height(), 311 + form->menuBar()->height());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
#if defined(Q_OS_WIN)
    // The border Windows draws: a caption with its system menu, no sizing
    // border, no minimise or maximise box.
    const auto style = ::GetWindowLongPtrW(reinterpret_cast<HWND>(form->winId()), GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
#endif
}

TEST_F(MainWindowTest, MenuBarHoldsFileWithLoadAndSaveThenInfoThenHelp) {
    EXPECT_EQ(form->findChild<QMenuBar*>("MainMenu1"), form->MainMenu1);
    EXPECT_EQ(form->findChild<QMenu*>("File1"), form->File1);
    const QList<QAction*> top = form->MainMenu1->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0], form->File1->menuAction());
    EXPECT_EQ(top[0]->text(), QStringLiteral("File"));
    EXPECT_EQ(top[1], form->Info1);
    EXPECT_EQ(form->Info1->text(), QStringLiteral("Info"));
    EXPECT_EQ(form->Info1->menu(), nullptr);
    EXPECT_EQ(top[2], form->Help1->menuAction());
    EXPECT_EQ(top[2]->text(), QStringLiteral("Help"));
    EXPECT_EQ(form->Help1->actions(), QList<QAction*>{form->Manual1});
    EXPECT_EQ(form->Manual1->text(), QStringLiteral("Manual"));
    EXPECT_EQ(form->Manual1->shortcut(), QKeySequence(Qt::Key_F1));
    // The ADIF to Cabrillo entries each after its counterpart, the check, then
    // the entries that open a window, the header last.
    const QList<QAction*> file = form->File1->actions();
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file.mid(0, 5),
              (QList<QAction*>{form->LoadCabrillo1, form->LoadADIF1, form->SaveADIF1,
                               form->SaveCabrillo1, form->CheckCabrillo1}));
    EXPECT_TRUE(file[5]->isSeparator());
    EXPECT_EQ(file[6], form->MergeIntoADIF1);
    EXPECT_EQ(form->MergeIntoADIF1->text(), QStringLiteral("Merge into ADIF..."));
    EXPECT_EQ(file[7], form->CabrilloHeader1);
    EXPECT_EQ(form->CheckCabrillo1->text(), QStringLiteral("Check Cabrillo"));
    EXPECT_EQ(form->LoadCabrillo1->text(), QStringLiteral("Load Cabrillo"));
    EXPECT_EQ(form->SaveADIF1->text(), QStringLiteral("Save ADIF"));
    EXPECT_EQ(form->LoadADIF1->text(), QStringLiteral("Load ADIF"));
    EXPECT_EQ(form->SaveCabrillo1->text(), QStringLiteral("Save Cabrillo"));
    EXPECT_EQ(form->CabrilloHeader1->text(), QStringLiteral("Cabrillo Header..."));
    for (const char* name :
         {"LoadCabrillo1", "SaveADIF1", "Info1", "LoadADIF1", "SaveCabrillo1", "CabrilloHeader1"})
        EXPECT_NE(form->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form->LoadCabrillo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(form->SaveADIF1->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form->LoadADIF1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_EQ(form->SaveCabrillo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
}

TEST_F(MainWindowTest, LoadShowsTheLogLineByLineAndLeavesTheRestAlone) {
    load(fixture("worked-normal.cbr"));
    convert();
    const QStringList adif = text(form->MAdif);

    load(sample());
    EXPECT_EQ(form->MCab->lines(), TextFileReader::readFile(sample()));
    EXPECT_EQ(text(form->MAdif), adif);
    EXPECT_EQ(form->state.call, QStringLiteral("N0CALL"));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// A log written on Windows in its code page shows its letters in the left
// pane and carries them into the records.
TEST_F(MainWindowTest, LegacyCodePageLogKeepsItsLetters) {
    load(fixture("legacy-cp1252.cbr"));
    EXPECT_TRUE(
        text(form->MCab).contains(QStringLiteral("CLUB: Funkfreunde Zum Wiesb\u00FChl e.V.")));
    convert();
    EXPECT_TRUE(
        text(form->MAdif)
            .last()
            .endsWith(QStringLiteral(
                "<QSLMSG:50>Franz\u00F6sisch-Deutsche Begegnung.TNX For QSO TU 73!.<EOR>")));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(MainWindowTest, CancelledLoadLeavesTheLogPaneEmpty) {
    load(sample());
    convert();
    const QStringList adif = text(form->MAdif);
    load(QString());
    EXPECT_TRUE(form->MCab->lines().isEmpty());
    EXPECT_EQ(text(form->MAdif), adif);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(MainWindowTest, LoadOffersTheLastFilterAndFolder) {
    writeBytes(work.filePath("log.txt"), "CALLSIGN: N0CALL\r\n");
    dialogs.openAnswers.push_back({work.filePath("log.txt"), QStringLiteral("Text file (*.txt)")});
    form->LoadCabrillo1->trigger();
    load(QString());

    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    const auto& first = dialogs.openRequests[0];
    EXPECT_EQ(first.objectName, QStringLiteral("LoadCab"));
    EXPECT_EQ(first.filters, (QStringList{QStringLiteral("Cabrillo (*.CBR *.cbr)"),
                                          QStringLiteral("Text file (*.txt)")}));
    EXPECT_EQ(first.selectedFilter, first.filters.front());
    const auto& second = dialogs.openRequests[1];
    EXPECT_EQ(second.selectedFilter, QStringLiteral("Text file (*.txt)"));
    EXPECT_EQ(QDir(second.directory), QDir(work.path()));
}

TEST_F(MainWindowTest, UnreadableLogsGiveTheErrorBoxAndAnEmptyPane) {
    QDir(work.path()).mkdir(QStringLiteral("folder"));
    const QString missing = work.filePath("missing.cbr");
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {missing, ErrorBox::text(testsupport::missingReason(testsupport::Missing::File))},
        {work.filePath("folder"), QStringLiteral("Is a directory.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        load(sample());
        dialogs.errorBoxes.clear();
        load(c.path);
        EXPECT_TRUE(form->MCab->lines().isEmpty());
        ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
        EXPECT_EQ(dialogs.errorBoxes[0].text, QStringLiteral("Cannot open file \"%1\". %2")
                                                  .arg(QDir::toNativeSeparators(c.path), c.reason));
        EXPECT_EQ(dialogs.errorBoxes[0].caption,
                  ErrorBox::applicationTitle(QCoreApplication::applicationFilePath()));
    }
}

TEST_F(MainWindowTest, BinaryAndSingleHugeLineLogsAreShown) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37 + 11) % 256 == 0 ? 1 : (i * 37 + 11) % 256));
    writeBytes(work.filePath("binary.cbr"), binary);
    writeBytes(work.filePath("oneline.cbr"), QByteArray(4 << 20, 'Q'));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const char* name : {"binary.cbr", "oneline.cbr"}) {
        SCOPED_TRACE(name);
        load(work.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(dialogs.errorBoxes.empty());
        EXPECT_FALSE(form->MCab->lines().isEmpty());
        form->MCab->horizontalScrollBar()->setValue(form->MCab->horizontalScrollBar()->maximum());
        form->grab(); // paints both panes
    }
    EXPECT_GT(form->MCab->horizontalScrollBar()->maximum(), 4 << 20);
}

TEST_F(MainWindowTest, ConvertsInTheNormalAndTheListenerLayout) {
    load(fixture("worked-normal.cbr"));
    convert(false);
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(fixture("worked-normal.adi")));

    load(fixture("worked-listener.cbr"));
    convert(true);
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(fixture("worked-listener.adi")));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(MainWindowTest, ConvertingTwiceGivesTheSameRecordsAndTheOptionChangesEveryRecord) {
    load(sample());
    convert();
    const QStringList once = text(form->MAdif);
    convert();
    EXPECT_EQ(text(form->MAdif), once);
    ASSERT_EQ(once.size(), 6 + 4);

    convert(true);
    const QStringList listener = text(form->MAdif);
    ASSERT_EQ(listener.size(), once.size());
    for (qsizetype i = 6; i < once.size(); ++i) {
        EXPECT_NE(listener[i], once[i]);
        EXPECT_TRUE(listener[i].contains(QStringLiteral("<COMMENT:"))) << listener[i].toStdString();
    }
}

TEST_F(MainWindowTest, ReferenceOptionComesFromTheSecondCheckBox) {
    writeBytes(
        work.filePath("hb.cbr"),
        "CALLSIGN: HB9AAA\r\nQSO: 14025 CW 2020-11-04 0712 HB9AAA 599 001 ZH DL1AAA 599 002\r\n");
    load(work.filePath("hb.cbr"));
    form->CheckBox2->setChecked(true);
    convert();
    ASSERT_EQ(form->MAdif->lines().size(), 7);
    EXPECT_TRUE(form->MAdif->lines().at(6).contains(u"<STX:6>001 ZH<"));
}

TEST_F(MainWindowTest, ThirdCheckBoxConvertsToAdif3AndSaveWritesThePane) {
    load(sample());
    form->CheckBox3->setChecked(true);
    convert();
    const QStringList adif = text(form->MAdif);
    ASSERT_EQ(adif.size(), 6 + 4);
    EXPECT_EQ(adif[1], QStringLiteral("<ADIF_VER:5>3.1.4"));
    EXPECT_TRUE(adif[6].startsWith(QStringLiteral("<CALL:6>XX9ZZZ<QSO_DATE:8>20201104")));
    save(work.filePath("three.adi"));
    EXPECT_EQ(readBytes(work.filePath("three.adi")), testsupport::savedBytes(adif));

    form->CheckBox3->setChecked(false);
    load(fixture("worked-normal.cbr"));
    convert();
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(fixture("worked-normal.adi")));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(MainWindowTest, FailingConversionKeepsTheEarlierRecordsAndTheWindowGoesOn) {
    load(fixture("bad-frequency.cbr"));
    convert();
    EXPECT_EQ(errors(), QStringList{QStringLiteral("'2G' is not a valid floating point value.")});
    const QStringList adif = text(form->MAdif);
    ASSERT_EQ(adif.size(), 7);
    EXPECT_TRUE(adif[6].contains(QStringLiteral("<CALL:4>AA1A<")));

    load(sample());
    convert();
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(form->MAdif->lines().size(), 10);
}

TEST_F(MainWindowTest, SaveBeforeAnyConversionWritesAnEmptyFile) {
    save(work.filePath("empty.adi"));
    EXPECT_EQ(readBytes(work.filePath("empty.adi")), QByteArray());
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral(".adi"));
    EXPECT_EQ(dialogs.saveRequests[0].objectName, QStringLiteral("SaveADIF"));
    EXPECT_EQ(dialogs.saveRequests[0].filters, QStringList{QStringLiteral("ADIF (*.adi)")});
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(MainWindowTest, SaveProposesTheCallAndWritesThePane) {
    load(fixture("worked-normal.cbr"));
    convert();
    save(work.filePath("chosen name"));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("N0CALL.adi"));
    // Exactly the name typed, with no extension added.
    EXPECT_EQ(readBytes(work.filePath("chosen name")),
              testsupport::savedFixture("worked-normal.adi"));
}

TEST_F(MainWindowTest, DeclinedReplacementLeavesTheExistingFileUntouched) {
    writeBytes(work.filePath("N0CALL.adi"), "last contest\r\n");
    load(sample());
    convert();
    save(QString()); // the user says no to replacing, and the dialog is cancelled
    EXPECT_EQ(readBytes(work.filePath("N0CALL.adi")), QByteArray("last contest\r\n"));
}

TEST_F(MainWindowTest, SaveThatCannotCreateTheFileSaysSoAndWritesNothing) {
    load(sample());
    convert();
    writeBytes(work.filePath("plain"), "not a folder");
    const QString path = work.filePath("plain/N0CALL.adi");
    save(path);
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_TRUE(dialogs.errorBoxes[0].text.startsWith(
        QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path))))
        << dialogs.errorBoxes[0].text.toStdString();
    EXPECT_TRUE(dialogs.errorBoxes[0].text.endsWith(u'.'));
    EXPECT_EQ(readBytes(work.filePath("plain")), QByteArray("not a folder"));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

TEST_F(MainWindowTest, InfoShowsThePlaceholderUntilTheInfoWindowIsSet) {
    form->Info1->trigger();
    ASSERT_EQ(dialogs.modals.size(), 1u);
    ASSERT_NE(dialogs.modals[0], nullptr);
    EXPECT_EQ(dialogs.modals[0]->windowTitle(), QStringLiteral("Info"));

    QDialog info;
    form->setInfoWindow(&info);
    form->Info1->trigger();
    ASSERT_EQ(dialogs.modals.size(), 2u);
    EXPECT_EQ(dialogs.modals[1], &info);
}

// Help > Manual hands the manual's first page to the desktop: the one beside
// the program (a build, the Windows folder), else the one installed with it.
TEST_F(MainWindowTest, ManualOpensTheIndexBesideTheProgramElseTheInstalledOne) {
    const auto page = [](const QString& folder) {
        QDir().mkpath(QDir(folder).filePath("manual"));
        const QString index = QDir(folder).filePath("manual/index.html");
        writeBytes(index, "<!DOCTYPE html>\n");
        return index;
    };
    const QString beside = page(programDir.path());
    form->Manual1->trigger();
    EXPECT_EQ(dialogs.openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(beside)});
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

#if !defined(Q_OS_WIN)
    ASSERT_TRUE(QDir(work.path()).mkpath("usr/bin"));
    const QString installed = page(work.filePath("usr/share/ravenquay"));
    FakeDialogSeam desktop;
    TForm1 installedForm(work.filePath("usr/bin"), desktop);
    installedForm.Manual1->trigger();
    EXPECT_EQ(desktop.openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(installed)});
#endif
}

TEST_F(MainWindowTest, ManualMissingOrRefusedSaysSoInTheErrorBox) {
    const QString index = programDir.filePath("manual/index.html");
    form->Manual1->trigger();
    EXPECT_TRUE(dialogs.openedUrls.empty());
    // Nothing beside the program: the installed page is the one missing.
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].startsWith("The manual is not installed: ")) << errors()[0].toStdString();
    EXPECT_TRUE(errors()[0].endsWith(QDir::toNativeSeparators("/manual/index.html is missing.")))
        << errors()[0].toStdString();

    QDir(programDir.path()).mkpath("manual");
    writeBytes(index, "<!DOCTYPE html>\n");
    dialogs.urlOpens = false;
    form->Manual1->trigger();
    EXPECT_EQ(dialogs.openedUrls.size(), 1u);
    ASSERT_EQ(errors().size(), 2);
    EXPECT_EQ(errors()[1], "No program opens the manual " + QDir::toNativeSeparators(index) + ".");
}

TEST_F(MainWindowTest, ModeTableLivesFromCreationUntilTheWindowCloses) {
    ASSERT_NE(form->modelist, nullptr);
    EXPECT_EQ(form->Mode(QStringLiteral("PH")), QStringLiteral("SSB"));
    EXPECT_EQ(form->Mode(QStringLiteral("RY")), QStringLiteral("RTTY"));
    form->show();
    form->close();
    EXPECT_EQ(form->modelist, nullptr);
}

TEST_F(MainWindowTest, UnreadableModeTableGivesTheErrorBoxAndAnEmptyTable) {
#ifdef Q_OS_LINUX
    // A file that opens but refuses to be read, even for the superuser.
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/clear_refs"), folder.filePath("MODE.txt")));
    FakeDialogSeam seam;
    TForm1 window(folder.path(), seam);
    if (seam.errorBoxes.empty())
        GTEST_SKIP() << "this system reads the file";
    EXPECT_TRUE(seam.errorBoxes[0].text.startsWith(QStringLiteral("Cannot open file ")));
    ASSERT_NE(window.modelist, nullptr);
    EXPECT_TRUE(window.modelist->modelist().isEmpty());
#else
    GTEST_SKIP() << "needs a file that cannot be read";
#endif
}

TEST_F(MainWindowTest, DroppedLogLoadsAsLoadCabrilloWould) {
    // Dropped on a pane, the log reaches the window all the same.
    const auto drop = [this](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form->MCab->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(form->MCab->viewport(), &dropped);
        QCoreApplication::processEvents();
    };
    load(fixture("worked-normal.cbr"));
    drop(sample());
    EXPECT_EQ(form->MCab->lines(), TextFileReader::readFile(sample()));
    EXPECT_TRUE(dialogs.errorBoxes.empty());

    drop(work.filePath("gone.cbr"));
    EXPECT_TRUE(form->MCab->lines().isEmpty());
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);
}

TEST_F(MainWindowTest, CtrlOAndCtrlSRunLoadAndSave) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    dialogs.openAnswers.push_back({sample(), {}});
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->MCab->lines().size(), TextFileReader::readFile(sample()).size());
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
}

// A contest log with one line at fault in each way the window reports, from
// line 5 on; line 4 is clean.
class WarningsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        writeBytes(programDir.filePath("CONTESTS.txt"),
                   "CQ-WW-CW : CQ-WW-CW : rst cqz : rst cqz\n");
        writeBytes(work.filePath("faults.cbr"),
                   "START-OF-LOG: 3.0\r\n"
                   "CONTEST: CQ-WW-CW\r\n"
                   "CALLSIGN: DL1AAA\r\n"
                   "QSO: 14025 CW 2020-11-28 0712 DL1AAA 599 14 K1ABC 599 5\r\n"
                   "QSO: 14074 DG 2020-11-28 0713 DL1AAA 599 14 K1ABD 599 5\r\n"
                   "QSO: 14025 CW 2020-11-28 0714 DL1AAA 599 14 599 5\r\n"
                   "QSO: 14025 CW 2020-11-28 0715 DL1AAA 599 14 K1ABE 599 41\r\n"
                   "END-OF-LOG:\r\n");
    }
    void convertAdif3(const QString& path) {
        load(path);
        form->CheckBox3->setChecked(true);
        convert();
    }
    QStringList listed() const {
        QStringList rows;
        for (int i = 0; i < form->frmWarnings->list()->count(); ++i)
            rows.append(form->frmWarnings->list()->item(i)->text());
        return rows;
    }
    // Hidden, and nothing left in the list either.
    void expectNoWarnings() const {
        EXPECT_TRUE(form->Label1->isHidden());
        EXPECT_FALSE(form->frmWarnings->isVisible());
        EXPECT_EQ(form->frmWarnings->list()->count(), 0);
    }
    QString faults() const { return work.filePath("faults.cbr"); }
};

TEST_F(WarningsTest, CountShowsBesideConvertingAfterAnAdif3Conversion) {
    expectNoWarnings();
    convertAdif3(faults());
    EXPECT_FALSE(form->Label1->isHidden());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"warnings\">3 warnings</a>"));
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("line 5: mode DG has no ADIF mode, 1 QSO line from here "
                                          "written without MODE: give it one in MODE.txt with a "
                                          "line such as DG=FT8"),
                           QStringLiteral("line 6: no received call"),
                           QStringLiteral("line 7: the received exchange does not fit CQ-WW-CW: "
                                          "'41' is no cqz")}));
    // No box: the window carries on as after any conversion.
    EXPECT_TRUE(dialogs.errorBoxes.empty());
    EXPECT_TRUE(dialogs.modals.empty());
    EXPECT_FALSE(form->frmWarnings->isVisible());

    // The indication stands right of "Converting", in room nothing else uses,
    // and is no stop for the Tab key.
    const QRect label = form->Label1->geometry();
    EXPECT_GT(label.left(), form->Button1->geometry().right());
    EXPECT_LE(label.right(), TForm1::kClientWidth - 8);
    EXPECT_EQ(label.top(), 284);
    EXPECT_FALSE(form->Label1->focusPolicy() & Qt::TabFocus);
}

TEST_F(WarningsTest, NoCountForACleanLogNorInTheDefaultMode) {
    convertAdif3(sample());
    EXPECT_EQ(form->MAdif->lines().size(), 10);
    expectNoWarnings();

    form->CheckBox3->setChecked(false);
    load(faults());
    convert();
    EXPECT_TRUE(text(form->MAdif).contains(QStringLiteral("<ADIF_VER:3>2.0")));
    expectNoWarnings();
}

TEST_F(WarningsTest, CountAndListGoWithANewLogTheDefaultModeOrACleanConversion) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a log loaded", [this] { load(sample()); }},
        {"a log dropped", [this] { form->LoadLog(sample()); }},
        {"a load cancelled", [this] { load(QString()); }},
        {"ADIF 3 unticked", [this] { form->CheckBox3->setChecked(false); }},
        {"a clean log converted",
         [this] {
             form->LoadLog(sample());
             convert();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        convertAdif3(faults());
        form->Label1Click(form->Label1);
        ASSERT_TRUE(form->frmWarnings->isVisible());
        c.change();
        expectNoWarnings();
    }
}

TEST_F(WarningsTest, ClickingTheCountOpensTheListBesideTheWindow) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    convertAdif3(faults());
    // The link is the label's text, from its left edge.
    QTest::mouseClick(form->Label1, Qt::LeftButton, {}, QPoint(4, form->Label1->height() / 2));
    ASSERT_TRUE(form->frmWarnings->isVisible());
    EXPECT_FALSE(form->frmWarnings->isModal());
    EXPECT_EQ(form->frmWarnings->windowTitle(), QStringLiteral("Warnings"));
    EXPECT_TRUE(dialogs.modals.empty());

    // Converting again keeps it open with the new list.
    convert();
    EXPECT_TRUE(form->frmWarnings->isVisible());
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(WarningsTest, ChoosingAWarningSelectsItsLineInTheLog) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    convertAdif3(faults());
    form->Label1Click(form->Label1);
    QListWidget* list = form->frmWarnings->list();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));

    // Enter on the second warning, line 6.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MCab->selectedText(),
              QStringLiteral("QSO: 14025 CW 2020-11-28 0714 DL1AAA 599 14 599 5"));
    EXPECT_EQ(form->MCab->currentIndex().row(), 5);

    // Then the third, line 7: that line alone.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(form->MCab->selectedText(),
              QStringLiteral("QSO: 14025 CW 2020-11-28 0715 DL1AAA 599 14 K1ABE 599 41"));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

// Far down a long log the chosen line is scrolled into the pane.
TEST_F(WarningsTest, ChosenLineFarDownIsScrolledIntoView) {
    QByteArray log = "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: DL1AAA\r\n";
    for (int i = 0; i < 2000; ++i)
        log += "QSO: 14025 CW 2020-11-28 0712 DL1AAA 599 14 K1ABC 599 5\r\n";
    log += "QSO: 14025 CW 2020-11-28 0712 DL1AAA 599 14 K1ABC 599 99\r\nEND-OF-LOG:\r\n";
    writeBytes(work.filePath("long.cbr"), log);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    convertAdif3(work.filePath("long.cbr"));
    EXPECT_EQ(listed(),
              QStringList{QStringLiteral(
                  "line 2004: the received exchange does not fit CQ-WW-CW: '99' is no cqz")});
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"warnings\">1 warning</a>"));
    QTest::keyClick(form->frmWarnings->list(), Qt::Key_Return);
    EXPECT_EQ(form->MCab->currentIndex().row(), 2003);
    const QRect shown = form->MCab->visualRect(form->MCab->currentIndex());
    EXPECT_TRUE(form->MCab->viewport()->rect().contains(shown.center()));
}

} // namespace
