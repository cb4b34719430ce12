// The main window's other direction: an ADIF log loaded, converted into a
// Cabrillo log with the Cabrillo Header window's values, and saved.
#include "Unit1.h"

#include "CabrilloHeaderDialog.h"
#include "ErrorBox.h"
#include "FakeDialogSeam.h"
#include "IniFile.h"
#include "LineView.h"
#include "TestSupport.h"
#include "TextFileReader.h"
#include "WarningList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ravenquay::CabrilloHeader;
using ravenquay::CabrilloHeaderDialog;
using ravenquay::IniFile;
using ravenquay::TextFileReader;
using ravenquay::TForm1;
using testsupport::fixture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Two CQ WW records out of time order, each on a line of its own from line 3.
const QByteArray kRecord1 =
    "<CALL:6>JA1ZLO<QSO_DATE:8>20231125<TIME_ON:6>000107<FREQ:6>14.025<MODE:2>CW"
    "<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>25<MY_CQ_ZONE:2>14<STATION_CALLSIGN:6>DL1ABC"
    "<CONTEST_ID:8>CQ-WW-CW<EOR>\n";
// Unlike the first record, this one gives its zones in SRX_STRING and STX_STRING, its time as four
// digits and its contest as "cq ww cw". The tests expect both records to count as CQ-WW-CW, so the
// two spellings matter: a replace() for one of them leaves the other record alone.
const QByteArray kRecord2 = "<CALL:4>W1AW<QSO_DATE:8>20231125<TIME_ON:4>0000<FREQ:5>7.009<MODE:2>CW"
                            "<RST_SENT:3>599<RST_RCVD:3>599<SRX_STRING:2>05<STX_STRING:2>14"
                            "<STATION_CALLSIGN:6>DL1ABC<CONTEST_ID:8>cq ww cw<EOR>\n";
const QByteArray kHead = "Contest export\n<ADIF_VER:5>3.1.4<EOH>\n";

// What both records become, sorted by time, so the second record comes first. 7.009 MHz is written
// as 7009 kHz in a field five wide, 14.025 as 14025, and the time 000107 is cut to 0001.
const QStringList kQsoLines = {
    QStringLiteral("QSO:  7009 CW 2023-11-25 0000 DL1ABC        599 14     W1AW          599 05"),
    QStringLiteral("QSO: 14025 CW 2023-11-25 0001 DL1ABC        599 14     JA1ZLO        599 25"),
};

// Gives each test a form of its own on a fresh program folder, which holds the tables and the
// settings file, and a separate work folder for logs. The file dialogs, error boxes and modal
// windows go through the fake seam, where the tests queue answers beforehand and read afterwards
// what was asked.
class AdifToCabrilloTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp with form still null; GoogleTest then skips the test body,
    // so the tests can use form without checking it.
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(RAVENQUAY_MODE_TABLE), programDir.filePath("MODE.txt")));
        // The last column lists the modes a contest allows, here CW alone, which is what the SSB
        // record in the warnings test runs into. FOO-TEST must stay out of this table, as the same
        // test relies on it being unknown.
        writeBytes(programDir.filePath("CONTESTS.txt"),
                   "CQ-WW-CW : CQ-WW-CW : rst cqz : rst cqz : CW\n"
                   "CQ-WPX-CW : CQ-WPX-CW : rst serial : rst serial : CW\n");
        // Tests that need other records overwrite this same file before loading it.
        writeBytes(log(), kHead + kRecord1 + kRecord2);
        form = std::make_unique<TForm1>(programDir.path(), dialogs);
    }

    QString log() const { return work.filePath("contest.adi"); }
    // The settings file the form itself writes in its program folder. It does not exist until a
    // test or the form makes it.
    QString ini() const { return programDir.filePath("Ravenquay.ini"); }
    void loadAdif(const QString& path) {
        // The answer has to be in the queue before the action is triggered, because the dialog is
        // answered during trigger(). An empty path stands for a cancelled dialog.
        dialogs.openAnswers.push_back({path, {}});
        form->LoadADIF1->trigger();
    }
    void loadCabrillo(const QString& path) {
        dialogs.openAnswers.push_back({path, {}});
        form->LoadCabrillo1->trigger();
    }
    // One button serves both directions; which way it converts depends on the log loaded last.
    // click() does nothing on a disabled button.
    void convert() { form->Button1->click(); }
    QStringList cabrillo() const { return form->MCab->lines().toStringList(); }
    // The boxes pile up over a whole test, so a second check sees the earlier ones too unless
    // dialogs.errorBoxes is cleared in between.
    QStringList errors() const {
        QStringList out;
        for (const auto& box : dialogs.errorBoxes)
            out.append(box.text);
        return out;
    }
    // Plays the user in the Cabrillo Header window: fill, then OK; without
    // fill, Cancel.
    void answerHeader(std::function<void(CabrilloHeaderDialog&)> fill) {
        // The lambda holds its own copy of fill, since it runs after answerHeader has returned. It
        // stays in place for later windows too, until the next answerHeader replaces it.
        dialogs.onModal = [fill](QDialog* dialog) {
            auto* header = qobject_cast<CabrilloHeaderDialog*>(dialog);
            // ASSERT_NE returns from the function it stands in, which works here because the
            // lambda returns void. It leaves the lambda, not the test.
            ASSERT_NE(header, nullptr);
            if (fill) {
                fill(*header);
                header->accept();
            } else {
                header->reject();
            }
        };
    }
    // Puts the fixed lines round the given ones: START-OF-LOG, the header, CREATED-BY, the QSOs,
    // END-OF-LOG. With CONTEST and CALLSIGN as header and two QSOs that is 1 + 2 + 1 + 2 + 1 = 7
    // lines, the size several tests check for.
    static QStringList logOf(const QStringList& header, const QStringList& qsos) {
        return QStringList{QStringLiteral("START-OF-LOG: 3.0")} + header +
               QStringList{QStringLiteral("CREATED-BY: Ravenquay 1.0.0.2")} + qsos +
               QStringList{QStringLiteral("END-OF-LOG:")};
    }

    // Members are destroyed from the last to the first, so the form goes before the seam it
    // reports to and before the folders it works in. Keep form last.
    QTemporaryDir programDir;
    QTemporaryDir work;
    FakeDialogSeam dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(AdifToCabrilloTest, LoadAdifShowsTheLogAndConvertingFillsTheCabrilloPane) {
    // A Cabrillo log is loaded first so that its pane has something in it; otherwise the check
    // below that loading an ADIF log empties the pane would prove nothing.
    loadCabrillo(fixture("worked-normal.cbr"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Cabrillo \u2192 ADIF"));

    loadAdif(log());
    // One request per load: index 0 belongs to the Cabrillo log above, index 1 to the ADIF log.
    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_EQ(dialogs.openRequests[1].objectName, QStringLiteral("LoadADIF"));
    EXPECT_EQ(dialogs.openRequests[1].filters,
              (QStringList{QStringLiteral("ADIF (*.adi *.adif *.adx)"),
                           QStringLiteral("All files (*)")}));
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(log()));
    EXPECT_TRUE(form->MCab->lines().isEmpty());
    EXPECT_EQ(form->direction(), TForm1::Direction::AdifToCabrillo);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("ADIF \u2192 Cabrillo"));
    // Nothing has been converted yet, so there is no Cabrillo log to save.
    EXPECT_FALSE(form->SaveCabrillo1->isEnabled());
    // What only the Cabrillo -> ADIF direction uses is disabled.
    for (const QCheckBox* box : {form->CheckBox1, form->CheckBox2, form->CheckBox3})
        EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();

    convert();
    EXPECT_EQ(errors(), QStringList());
    // No values were entered in the header window, so the head has just the contest and the
    // callsign, both taken from the records.
    EXPECT_EQ(cabrillo(),
              logOf({QStringLiteral("CONTEST: CQ-WW-CW"), QStringLiteral("CALLSIGN: DL1ABC")},
                    kQsoLines));
    // The ADIF log stays as it was loaded; the button keeps its caption.
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(log()));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Converting"));
    EXPECT_TRUE(form->SaveCabrillo1->isEnabled());
    // No warnings, and no findings either: this program folder has no CABRILLO-HEADER.txt, and
    // without that table Converting does not check the log it makes.
    EXPECT_TRUE(form->Label1->isHidden());
    // The records agree on one contest and one callsign, so the header window has nothing to ask.
    EXPECT_TRUE(dialogs.modals.empty());

    // The direction label keeps to the free room right of the warning count.
    EXPECT_GT(form->Label2->geometry().left(), form->Label1->geometry().right());
    // QRect::right() is the last pixel inside the label, so at the limit of kClientWidth - 8 there
    // are still 7 free pixels to the edge of the client area.
    EXPECT_LE(form->Label2->geometry().right(), TForm1::kClientWidth - 8);
}

TEST_F(AdifToCabrilloTest, DirectionFollowsTheLogLastLoaded) {
    loadAdif(log());
    convert();
    ASSERT_EQ(cabrillo().size(), 7);

    // Back to Cabrillo: Converting does what it always did, into the ADIF pane.
    loadCabrillo(fixture("worked-normal.cbr"));
    EXPECT_EQ(form->direction(), TForm1::Direction::CabrilloToAdif);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Cabrillo \u2192 ADIF"));
    // The converted log has given way to a loaded one, so saving is off again until the next
    // conversion to Cabrillo.
    EXPECT_FALSE(form->SaveCabrillo1->isEnabled());
    for (const QCheckBox* box : {form->CheckBox1, form->CheckBox2, form->CheckBox3})
        EXPECT_TRUE(box->isEnabled()) << box->text().toStdString();
    convert();
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(fixture("worked-normal.adi")));
    EXPECT_EQ(form->MCab->lines(), TextFileReader::readFile(fixture("worked-normal.cbr")));

    // A log dropped or named on the command line goes by its name: an ADIF
    // file as Load ADIF takes it, any other as Load Cabrillo does.
    form->OpenLog(log());
    EXPECT_EQ(form->direction(), TForm1::Direction::AdifToCabrillo);
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::readFile(log()));
    form->OpenLog(fixture("worked-normal.cbr"));
    EXPECT_EQ(form->direction(), TForm1::Direction::CabrilloToAdif);

    // A cancelled or failing Load ADIF changes nothing, the direction neither.
    const QStringList adif = form->MAdif->lines().toStringList();
    // The first call is a cancelled dialog, the second a file that does not exist. The check on
    // errors() below expects exactly one box, so cancelling has to stay silent.
    loadAdif(QString());
    loadAdif(work.filePath("gone.adi"));
    EXPECT_EQ(form->direction(), TForm1::Direction::CabrilloToAdif);
    EXPECT_EQ(form->MCab->lines(), TextFileReader::readFile(fixture("worked-normal.cbr")));
    EXPECT_EQ(form->MAdif->lines().toStringList(), adif);
    // The reason after the path is the system's own wording for a missing file, which differs
    // between platforms; hence it is fetched rather than spelled out.
    EXPECT_EQ(errors(), QStringList{QStringLiteral("Cannot open file \"%1\". %2")
                                        .arg(QDir::toNativeSeparators(work.filePath("gone.adi")),
                                             ravenquay::ErrorBox::text(testsupport::missingReason(
                                                 testsupport::Missing::File)))});
}

TEST_F(AdifToCabrilloTest, SaveCabrilloProposesCallAndContestAndWritesTheLog) {
    EXPECT_FALSE(form->SaveCabrillo1->isEnabled());
    // Calls the handler itself, because trigger() on a disabled action does not reach it. With no
    // log made, the handler must return before it asks for a file name.
    form->SaveCabrillo1Click(form->SaveCabrillo1);
    EXPECT_TRUE(dialogs.saveRequests.empty());

    loadAdif(log());
    convert();
    // The target exists already with other contents, so the check below also shows that saving
    // replaces the file instead of adding to it.
    writeBytes(work.filePath("old.log"), "last year\r\n");
    dialogs.saveAnswers.push_back({work.filePath("old.log"), {}});
    form->SaveCabrillo1->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("DL1ABC-CQ-WW-CW.log"));
    EXPECT_EQ(dialogs.saveRequests[0].objectName, QStringLiteral("SaveCabrillo"));
    // Lines are joined with CR LF, the last one ends in CR LF as well, and the text is written as
    // Latin-1.
    EXPECT_EQ(readBytes(work.filePath("old.log")), cabrillo().join(u"\r\n").toLatin1() + "\r\n");

    // A file that cannot be made: the error box, and nothing left behind.
    const QString path = work.filePath("plain/x.log");
    // "plain" is a file, so nothing can be created below it. This fails on every platform and does
    // not depend on the user's rights, as a read-only folder would.
    writeBytes(work.filePath("plain"), "not a folder");
    dialogs.saveAnswers.push_back({path, {}});
    form->SaveCabrillo1->trigger();
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_TRUE(dialogs.errorBoxes[0].text.startsWith(
        QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path))));
    // The listing would show a partly written or temporary file left in the work folder. entryList
    // sorts by name, so the expected order is alphabetical.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("contest.adi"), QStringLiteral("old.log"),
                           QStringLiteral("plain")}));

    // Characters that file names cannot hold become '-', one for one: "DL1ABC/P" gives "DL1ABC-P",
    // and in the last row the backslash, the punctuation and the tab between the letters turn into
    // single dashes. The space in "NA SPRINT" stays.
    const struct {
        QString call, contest, name;
    } names[] = {
        {QStringLiteral("DL1ABC/P"), QStringLiteral("CQ-WW-CW"),
         QStringLiteral("DL1ABC-P-CQ-WW-CW.log")},
        {QStringLiteral("VE3/K1ABC/MM"), QStringLiteral("NA SPRINT"),
         QStringLiteral("VE3-K1ABC-MM-NA SPRINT.log")},
        {QStringLiteral("K1A"), QStringLiteral("A\\B:C*D?E\"F<G>H|I\tJ"),
         QStringLiteral("K1A-A-B-C-D-E-F-G-H-I-J.log")},
    };
    for (const auto& n : names)
        EXPECT_EQ(TForm1::cabrilloFileName(n.call, n.contest), n.name);
}

TEST_F(AdifToCabrilloTest, HeaderWindowValuesAreKeptInTheirOwnSectionAndHeadTheLog) {
    // This is written after SetUp has made the form, so the form has not seen it at its start.
    // Saving the header must take in what is on disk at that moment and keep these bytes
    // unchanged.
    const QByteArray before = "[TForm1]\r\nFormVersion=0\r\nNormPos=10,20,900,380\r\n";
    writeBytes(ini(), before);
    answerHeader([](CabrilloHeaderDialog& d) {
        d.ComboContest->setCurrentText(QStringLiteral("CQ-WW-CW"));
        // Index 0 ends up as CATEGORY-OPERATOR and index 4 as CATEGORY-MODE in the log; the
        // settings file has the latter under CategoryMode.
        d.ComboCategory[0]->setCurrentText(QStringLiteral("SINGLE-OP"));
        d.ComboCategory[4]->setCurrentText(QStringLiteral("CW"));
        // Typed in lower case on purpose: the log must have DL1ABC/P.
        d.EditCallsign->setText(QStringLiteral("dl1abc/p"));
        d.EditName->setText(QStringLiteral("J\u00FCrgen M\u00FCller"));
        d.MemoAddress->setPlainText(QStringLiteral("Hauptstr. 1\n12345 Berlin"));
        d.MemoSoapbox->setPlainText(QStringLiteral("Fun\nTNX"));
    });
    form->CabrilloHeader1->trigger();
    ASSERT_EQ(dialogs.modals.size(), 1u);
    EXPECT_EQ(dialogs.modals[0], form->frmCabrilloHeader);
    // The note is for a window opened by a conversion that could not go on. Opened from the menu,
    // the window shows none.
    EXPECT_TRUE(form->frmCabrilloHeader->LabelNote->isHidden());

    // The window's section first as it was, then the header's own.
    const QByteArray saved = readBytes(ini());
    EXPECT_TRUE(saved.startsWith(before + "\r\n[CabrilloHeader]\r\n")) << saved.toStdString();
    const IniFile file = IniFile::load(ini());
    // A settings value has to fit on one line, so the line break is stored as a backslash and an
    // n. The log turns the same break into two ADDRESS lines.
    EXPECT_EQ(file.value(u"CabrilloHeader", u"Address"),
              QStringLiteral("Hauptstr. 1\\n12345 Berlin"));
    EXPECT_EQ(file.value(u"CabrilloHeader", u"CategoryMode"), QStringLiteral("CW"));

    // A new window takes the values back, shows them and heads the log with them.
    FakeDialogSeam seam;
    // The second form gets its own seam, so its boxes and windows do not mix with those of the
    // first. The seam is declared before the form because it has to outlive it.
    TForm1 again(programDir.path(), seam);
    EXPECT_EQ(again.cabrilloHeader(), form->cabrilloHeader());
    again.CabrilloHeader1->trigger();
    EXPECT_EQ(again.frmCabrilloHeader->ComboContest->currentText(), QStringLiteral("CQ-WW-CW"));
    // The window gives the umlauts back as typed; they are replaced by plain letters in the log
    // alone, as "Jurgen Muller" below.
    EXPECT_EQ(again.frmCabrilloHeader->EditName->text(), QStringLiteral("J\u00FCrgen M\u00FCller"));
    seam.openAnswers.push_back({log(), {}});
    again.LoadADIF1->trigger();
    again.Button1->click();
    EXPECT_TRUE(seam.errorBoxes.empty());
    // The header's DL1ABC/P goes into the CALLSIGN line, while the QSO lines keep DL1ABC as the
    // records have it. Values left empty in the window give no line.
    EXPECT_EQ(
        again.MCab->lines().toStringList(),
        logOf({QStringLiteral("CONTEST: CQ-WW-CW"), QStringLiteral("CALLSIGN: DL1ABC/P"),
               QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP"), QStringLiteral("CATEGORY-MODE: CW"),
               QStringLiteral("NAME: Jurgen Muller"), QStringLiteral("ADDRESS: Hauptstr. 1"),
               QStringLiteral("ADDRESS: 12345 Berlin"), QStringLiteral("SOAPBOX: Fun"),
               QStringLiteral("SOAPBOX: TNX")},
              {QStringLiteral("QSO:  7009 CW 2023-11-25 0000 DL1ABC        599 14     W1AW "
                              "         599 05"),
               QStringLiteral("QSO: 14025 CW 2023-11-25 0001 DL1ABC        599 14     "
                              "JA1ZLO        599 25")}));

    // Cancelled, the window keeps what it had.
    answerHeader({});
    form->CabrilloHeader1->trigger();
    // Compares the whole file, so a cancelled window may not even rewrite it with different bytes.
    EXPECT_EQ(readBytes(ini()), saved);
}

// What the records cannot settle opens the header window first; left unsettled
// it is said in the error box, in the window's words.
TEST_F(AdifToCabrilloTest, LogProblemsAskForTheHeaderOrSaySo) {
    // A third contact in another contest, with serial numbers in place of zones. The number in an
    // ADIF tag is the length of its value, so it goes from 8 to 9 along with the longer name.
    QByteArray wpx = kRecord1;
    wpx.replace("<CONTEST_ID:8>CQ-WW-CW", "<CONTEST_ID:9>CQ-WPX-CW")
        .replace("<CQZ:2>25<MY_CQ_ZONE:2>14", "<SRX:1>7<STX:1>3");
    QByteArray noContest = kRecord1 + kRecord2;
    // The two records spell the contest differently, so it takes two replacements to remove it
    // from both.
    noContest.replace("<CONTEST_ID:8>CQ-WW-CW", "").replace("<CONTEST_ID:8>cq ww cw", "");
    QByteArray noCall = kRecord1 + kRecord2;
    // QByteArray::replace changes each occurrence, so this one call takes the callsign out of both
    // records.
    noCall.replace("<STATION_CALLSIGN:6>DL1ABC", "");
    const struct {
        const char* name;
        QByteArray records;
        QString note;  // in the header window; empty: it does not open
        QString error; // when it is cancelled
        std::function<void(CabrilloHeaderDialog&)> settle;
        QString callsign; // of the log once settled
    } cases[] = {
        {"several contests", kRecord1 + wpx + kRecord2,
         QStringLiteral("The log holds several contests, CQ-WPX-CW (1), CQ-WW-CW (2): choose one"),
         QStringLiteral("The log holds several contests, CQ-WPX-CW (1), CQ-WW-CW (2): choose one "
                        "in File > Cabrillo Header."),
         [](CabrilloHeaderDialog& d) {
             // Choosing one contest leaves the other's record out: of the three contacts two are
             // written, which gives the 7 lines checked below.
             d.ComboContest->setCurrentText(QStringLiteral("CQ-WW-CW"));
         },
         QStringLiteral("DL1ABC")},
        {"no contest", noContest, QStringLiteral("No record names its contest: choose it"),
         QStringLiteral("No record names its contest: choose it in File > Cabrillo Header."),
         [](CabrilloHeaderDialog& d) {
             d.ComboContest->setCurrentText(QStringLiteral("CQ-WW-CW"));
         },
         QStringLiteral("DL1ABC")},
        {"no call", noCall,
         QStringLiteral("No record has STATION_CALLSIGN or OPERATOR: give the callsign"),
         QStringLiteral("No record has STATION_CALLSIGN or OPERATOR: give the callsign in File > "
                        "Cabrillo Header."),
         [](CabrilloHeaderDialog& d) { d.EditCallsign->setText(QStringLiteral("DL1ABC/P")); },
         QStringLiteral("DL1ABC/P")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice made in one case is kept in the settings file. It has to be deleted, and the
        // form made anew, or the next case would start with its problem already settled.
        QFile::remove(ini());
        form = std::make_unique<TForm1>(programDir.path(), dialogs);
        dialogs.errorBoxes.clear();
        dialogs.modals.clear();
        writeBytes(log(), kHead + c.records);
        loadAdif(log());

        // The first round cancels the header window, which has to end the conversion with the
        // error box and no log.
        answerHeader({});
        convert();
        EXPECT_EQ(errors(), QStringList{c.error});
        EXPECT_TRUE(form->MCab->lines().isEmpty());
        EXPECT_FALSE(form->SaveCabrillo1->isEnabled());
        // A problem of the log as a whole goes to the error box; the label beside the button is
        // not used for it.
        EXPECT_TRUE(form->Label1->isHidden());
        if (c.note.isEmpty()) {
            EXPECT_TRUE(dialogs.modals.empty());
            continue;
        }
        ASSERT_EQ(dialogs.modals.size(), 1u);
        EXPECT_EQ(form->frmCabrilloHeader->LabelNote->text(), c.note);

        dialogs.errorBoxes.clear();
        answerHeader(c.settle);
        // The log is not loaded again: after the cancelled attempt, the records still in the pane
        // can be converted straight away.
        convert();
        EXPECT_EQ(errors(), QStringList());
        ASSERT_EQ(cabrillo().size(), 7);
        EXPECT_EQ(cabrillo()[1], QStringLiteral("CONTEST: CQ-WW-CW"));
        EXPECT_EQ(cabrillo()[2], QStringLiteral("CALLSIGN: ") + c.callsign);
        // The choice is kept: the next conversion asks nothing.
        dialogs.modals.clear();
        convert();
        EXPECT_TRUE(dialogs.modals.empty());
        EXPECT_EQ(cabrillo().size(), 7);
        // An empty answer cancels the save dialog, since just the proposed name matters here. The
        // requests add up over the cases, so the latest one is read with back().
        dialogs.saveAnswers.push_back({});
        form->SaveCabrillo1->trigger();
        EXPECT_EQ(dialogs.saveRequests.back().fileName,
                  TForm1::cabrilloFileName(c.callsign, QStringLiteral("CQ-WW-CW")));
    }
}

// A contest the table does not know and a record of a mode the contest does
// not allow: the log is written from the records as logged, its warnings
// counted beside Converting and listed, each leading to its record's line.
TEST_F(AdifToCabrilloTest, WarningsOfAWrittenLogAreListed) {
    // FOO-TEST has eight characters like CQ-WW-CW, so the length in the tag stays right.
    QByteArray unknown = kRecord1;
    unknown.replace("<CONTEST_ID:8>CQ-WW-CW", "<CONTEST_ID:8>FOO-TEST");
    writeBytes(log(), kHead + unknown);
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    // One line fewer than usual, as the log has a single record.
    ASSERT_EQ(cabrillo().size(), 6);
    EXPECT_EQ(cabrillo()[1], QStringLiteral("CONTEST: FOO-TEST"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"warnings\">1 warning</a>"));
    // The pointer is kept for the whole test: later conversions must refill this same list widget,
    // not replace it.
    QListWidget* list = form->frmWarnings->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(
        QStringLiteral("contest 'FOO-TEST' is not in the contest table")))
        << list->item(0)->text().toStdString();

    // SSB is logged as the Cabrillo mode PH, and that is the name the warning uses.
    QByteArray phone = kRecord2;
    phone.replace("<MODE:2>CW", "<MODE:3>SSB");
    writeBytes(log(), kHead + kRecord1 + phone);
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(cabrillo().size(), 7);
    // Warnings leave the log usable, unlike the record problems, which keep saving disabled.
    EXPECT_TRUE(form->SaveCabrillo1->isEnabled());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"warnings\">1 warning</a>"));
    EXPECT_EQ(form->frmWarnings->windowTitle(), QStringLiteral("Warnings"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(),
              QStringLiteral(
                  "line 4: record 2 (W1AW 20231125 0000): mode PH is not one of CQ-WW-CW (CW)"));
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MAdif->currentIndex().row(), 3);

    // The list keeps its place in the settings file, as the Info window does.
    form->Label1Click(form->Label1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));
    form->frmWarnings->close();
    // Closing the window is what writes its section to the settings file.
    EXPECT_TRUE(readBytes(ini()).contains("[TfrmWarnings]")) << readBytes(ini()).toStdString();
}

// A contest remembered in the header window that no record names: the
// window opens saying so, and choosing the records' contest settles it.
TEST_F(AdifToCabrilloTest, ARememberedContestNoRecordNamesPointsAtTheHeader) {
    answerHeader([](CabrilloHeaderDialog& d) {
        d.ComboContest->setCurrentText(QStringLiteral("CQ-WPX-CW"));
    });
    // Stores CQ-WPX-CW as the remembered contest before a log is loaded. At this point nothing can
    // contradict it; the conflict shows up at Converting.
    form->CabrilloHeader1->trigger();
    loadAdif(log());
    answerHeader({});
    convert();
    EXPECT_EQ(form->frmCabrilloHeader->LabelNote->text(),
              QStringLiteral("No record is of the contest chosen here; the records name "
                             "CQ-WW-CW (2)"));
    // Says the same as the note, but names the menu entry where the note says "here", because the
    // box is read with the window already closed.
    EXPECT_EQ(errors(), QStringList{QStringLiteral(
                            "No record is of the contest chosen in File > Cabrillo Header; the "
                            "records name CQ-WW-CW (2)")});
    EXPECT_TRUE(form->MCab->lines().isEmpty());

    answerHeader([](CabrilloHeaderDialog& d) {
        d.ComboContest->setCurrentText(QStringLiteral("CQ-WW-CW"));
    });
    convert();
    ASSERT_EQ(cabrillo().size(), 7);
    EXPECT_EQ(cabrillo()[1], QStringLiteral("CONTEST: CQ-WW-CW"));
}

// Records that cannot be converted: counted beside Converting, listed with
// their lines in the ADIF log, and no Cabrillo log.
TEST_F(AdifToCabrilloTest, RecordProblemsAreListedAndLeadToTheirLines) {
    QByteArray phone = kRecord2;
    phone.replace("<TIME_ON:4>0000", "").replace("<RST_RCVD", "\n<RST_RCVD");
    QByteArray noCall = kRecord1;
    // This is the call of the station worked, not the own callsign, so it is a fault of one record
    // and does not open the header window.
    noCall.replace("<CALL:6>JA1ZLO", "");
    writeBytes(log(), kHead + kRecord1 + phone + noCall);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    // One good record among the three is not enough: a single record that cannot be converted
    // holds back the whole log.
    EXPECT_TRUE(form->MCab->lines().isEmpty());
    EXPECT_FALSE(form->SaveCabrillo1->isEnabled());
    EXPECT_FALSE(form->Label1->isHidden());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"problems\">2 problems</a>"));

    form->Label1Click(form->Label1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));
    EXPECT_EQ(form->frmWarnings->windowTitle(), QStringLiteral("Problems"));
    QListWidget* list = form->frmWarnings->list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(),
              QStringLiteral("line 4: record 2 (W1AW 20231125, no TIME_ON): no real TIME_ON"));
    // A missing CALL is shown as "?" so that the record can still be told by its date and time.
    EXPECT_EQ(list->item(1)->text(),
              QStringLiteral("line 6: record 3 (? 20231125 000107): no CALL"));

    // Unticking ADIF 3 is no reason for the list to go.
    form->CheckBox3->setChecked(true);
    form->CheckBox3->setChecked(false);
    EXPECT_EQ(list->count(), 2);

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MAdif->currentIndex().row(), 5);
    // The whole record is selected, without the line break at its end.
    EXPECT_EQ(form->MAdif->selectedText(), QString::fromLatin1(noCall.trimmed()));
    EXPECT_TRUE(form->MCab->selectedText().isEmpty());

    // Lines that end in CR alone are lines in the pane, and so in the list.
    QByteArray crOnly = kHead + kRecord1 + phone + noCall;
    // The numbers must come out as before, 4 and 6, so the list and the pane have to split the
    // lines in the same way.
    crOnly.replace('\n', '\r');
    writeBytes(log(), crOnly);
    loadAdif(log());
    convert();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("line 4: record 2 ")))
        << list->item(0)->text().toStdString();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MAdif->currentIndex().row(), 5);
    EXPECT_EQ(form->MAdif->selectedText(), QString::fromLatin1(noCall.trimmed()));

    // A record problem of a log far longer than the list: counted in full.
    QByteArray many = kHead;
    // Each copy lacks its time, so there are 1002 problems. The list stops at 1000 rows and adds
    // one for the rest, 1001 in all, while the label gives the full count.
    for (int i = 0; i < 1002; ++i)
        many += phone;
    writeBytes(log(), many);
    loadAdif(log());
    // Loading a log clears the count of the one before; it comes back with the next conversion.
    EXPECT_TRUE(form->Label1->isHidden());
    convert();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"problems\">1002 problems</a>"));
    ASSERT_EQ(list->count(), 1001);
    EXPECT_EQ(list->item(1000)->text(), QStringLiteral("2 more records cannot be converted"));
    // The closing row belongs to no line of the log, so it cannot be selected and followed.
    EXPECT_FALSE(list->item(1000)->flags() & Qt::ItemIsSelectable);
}

} // namespace

// A log with nothing to find says that it passed, beside Converting and in
// the list, whose title names the log; the verdict is not cut short.
TEST_F(AdifToCabrilloTest, CheckCabrilloGivesAVerdictOnACleanLog) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(RAVENQUAY_HEADER_TABLE),
                            programDir.filePath("CABRILLO-HEADER.txt")));
    const QString clean = work.filePath("cqww.log");
    writeBytes(clean, "START-OF-LOG: 3.0\n"
                      "CONTEST: CQ-WW-CW\n"
                      "CALLSIGN: DL1ABC\n"
                      "LOCATION: DX\n"
                      "CATEGORY-OPERATOR: SINGLE-OP\n"
                      "CATEGORY-BAND: ALL\n"
                      "CATEGORY-POWER: HIGH\n"
                      "CATEGORY-MODE: CW\n"
                      "CATEGORY-ASSISTED: NON-ASSISTED\n"
                      "CATEGORY-TRANSMITTER: ONE\n"
                      "EMAIL: dl1abc@example.org\n"
                      "QSO: 14025 CW 2023-11-25 0000 DL1ABC 599 14 W1AW 599 5\n"
                      "QSO:  7012 CW 2023-11-25 0100 DL1ABC 599 14 JA1ZLO 599 25\n"
                      "END-OF-LOG:\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadCabrillo(clean);
    form->CheckCabrillo1->trigger();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_FALSE(form->Label1->isHidden());
    EXPECT_EQ(form->Label1->text(),
              QStringLiteral("<a href=\"findings\">No errors, no warnings: 2 QSOs checked</a>"));
    // Room for a log of five-digit QSOs, left of the direction.
    form->Label1->setText(
        QStringLiteral("<a href=\"findings\">No errors, no warnings: 12345 QSOs checked</a>"));
    EXPECT_LE(form->Label1->sizeHint().width(), form->Label1->width());
    EXPECT_GT(form->Label2->geometry().left(), form->Label1->geometry().right());
    form->Label1Click(form->Label1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));
    EXPECT_EQ(form->frmWarnings->windowTitle(),
              QStringLiteral("cqww.log: 0 errors, 0 warnings, 2 QSOs"));
    QListWidget* list = form->frmWarnings->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("No errors, no warnings: 2 QSOs checked"));
    // About no line: Enter on it leaves the log's selection alone.
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsSelectable);
}

// With the scoring table and a country file beside the program, the score
// and its band table stand above the findings, and the title claims it.
TEST_F(AdifToCabrilloTest, CheckCabrilloShowsTheScoreAboveTheFindings) {
    for (const auto& [from, to] :
         {std::pair{QStringLiteral(RAVENQUAY_HEADER_TABLE), QStringLiteral("CABRILLO-HEADER.txt")},
          {QStringLiteral(RAVENQUAY_SCORING_TABLE), QStringLiteral("SCORING.txt")},
          {QDir(QStringLiteral(RAVENQUAY_FIXTURES)).filePath(QStringLiteral("cty-small.dat")),
           QStringLiteral("cty.dat")}})
        ASSERT_TRUE(QFile::copy(from, programDir.filePath(to)));
    const QString cqww = work.filePath("cqww.log");
    writeBytes(cqww, "START-OF-LOG: 3.0\n"
                     "CONTEST: CQ-WW-CW\n"
                     "CALLSIGN: DL1ABC\n"
                     "LOCATION: DX\n"
                     "EMAIL: dl1abc@example.org\n"
                     "QSO: 14025 CW 2023-11-25 0000 DL1ABC 599 14 W1AW 599 5\n"
                     "QSO: 14025 CW 2023-11-25 0001 DL1ABC 599 14 W1AW 599 5\n"
                     "END-OF-LOG:\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadCabrillo(cqww);
    form->CheckCabrillo1->trigger();
    EXPECT_EQ(errors(), QStringList());
    form->Label1Click(form->Label1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));
    // W1AW: 3 points, zone 5 and the United States; its duplicate nothing.
    EXPECT_EQ(form->frmWarnings->windowTitle(),
              QStringLiteral("cqww.log: 0 errors, 1 warning, 2 QSOs, claimed score 6"));
    QListWidget* list = form->frmWarnings->list();
    ASSERT_GT(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(),
              QStringLiteral("cqww.log: CQ-WW-CW scored for DL1ABC (DL, EU, CQ zone 14, ITU zone "
                             "28)"));
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(list->item(list->count() - 1)->text().startsWith("line 7: warning: duplicate"));
    EXPECT_EQ(list->currentRow(), list->count() - 1);

    // Without the duplicate the log passes: the verdict claims the score,
    // beside Converting in the room there is, whole in the list.
    writeBytes(cqww, "START-OF-LOG: 3.0\n"
                     "CONTEST: CQ-WW-CW\n"
                     "CALLSIGN: DL1ABC\n"
                     "LOCATION: DX\n"
                     "EMAIL: dl1abc@example.org\n"
                     "QSO: 14025 CW 2023-11-25 0000 DL1ABC 599 14 W1AW 599 5\n"
                     "END-OF-LOG:\n");
    loadCabrillo(cqww);
    form->CheckCabrillo1->trigger();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(form->Label1->text(),
              QStringLiteral("<a href=\"findings\">No errors, no warnings: claimed score 6</a>"));
    EXPECT_LE(form->Label1->sizeHint().width(), form->Label1->width());
    EXPECT_EQ(list->item(list->count() - 1)->text(),
              QStringLiteral("No errors, no warnings: 1 QSO checked, claimed score 6"));

    // The log Converting makes claims its score, as ravenquay-convert --cabrillo writes it.
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(cabrillo().filter(QStringLiteral("CLAIMED-SCORE: ")).size(), 1)
        << cabrillo().join(u'\n').toStdString();
    EXPECT_TRUE(form->frmWarnings->windowTitle().contains(QStringLiteral(", claimed score ")))
        << form->frmWarnings->windowTitle().toStdString();
}

// Check Cabrillo on a log loaded: errors first in the list, each finding
// leading to its line; after Converting the log made is checked by itself.
TEST_F(AdifToCabrilloTest, CheckCabrilloListsFindingsAndConvertingChecksTheLogItMakes) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(RAVENQUAY_HEADER_TABLE),
                            programDir.filePath("CABRILLO-HEADER.txt")));
    const QString faulty = work.filePath("faulty.log");
    writeBytes(faulty, "START-OF-LOG: 3.0\n"
                       "CONTEST: CQ-WW-CW\n"
                       "CALLSIGN: DL1ABC\n"
                       "LOCATION: DX\n"
                       "EMAIL: dl1abc@example.org\n"
                       "QSO: 14025 CW 2023-11-25 0000 DL1ABC 599 14 W1AW 599 5\n"
                       "QSO: 14025 CW 2023-11-25 0001 DL1ABC 599 14 W1AW 599 5\n"
                       "QSO: 14025 XX 2023-11-25 0002 DL1ABC 599 14 K1ABC 599 5\n"
                       "END-OF-LOG:\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadCabrillo(faulty);
    EXPECT_EQ(form->CheckCabrillo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    form->CheckCabrillo1->trigger();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"findings\">1 error, 1 warning</a>"));
    form->Label1Click(form->Label1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->frmWarnings));
    EXPECT_EQ(form->frmWarnings->windowTitle(),
              QStringLiteral("faulty.log: 1 error, 1 warning, 3 QSOs"));
    QListWidget* list = form->frmWarnings->list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(
        list->item(0)->text(),
        QStringLiteral("line 8: error: mode 'XX' is no Cabrillo mode (CW, PH, FM, RY or DG)"));
    EXPECT_EQ(list->item(1)->text(),
              QStringLiteral("line 7: warning: duplicate of line 6 (W1AW on 20m in CW): keep it, "
                             "the sponsor scores it"));
    // Unticking ADIF 3 is no reason for the list to go.
    form->CheckBox3->setChecked(true);
    form->CheckBox3->setChecked(false);
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MCab->currentIndex().row(), 6);

    // Converting an ADIF log: the log made lacks LOCATION and EMAIL.
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"findings\">2 warnings</a>"));
    // Named as Save Cabrillo would name it.
    EXPECT_EQ(form->frmWarnings->windowTitle(),
              QStringLiteral("DL1ABC-CQ-WW-CW.log: 0 errors, 2 warnings, 2 QSOs"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(),
              QStringLiteral("line 1: warning: no LOCATION: CQ-WW-CW wants the ARRL/RAC section, "
                             "or DX"));

    // Without the header table Check Cabrillo says so, and Converting does
    // not check.
    ASSERT_TRUE(QFile::remove(programDir.filePath("CABRILLO-HEADER.txt")));
    form->CheckCabrillo1->trigger();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().front().contains(QStringLiteral("CABRILLO-HEADER.txt")))
        << errors().front().toStdString();
    convert();
    EXPECT_TRUE(form->Label1->isHidden());
}

// A log written despite a record's mode that the check then faults: the
// conversion's warnings stay, above the check's findings, each row leading
// to its own pane.
TEST_F(AdifToCabrilloTest, ConvertingListsWhatTheLogWasWrittenDespiteAboveItsFindings) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(RAVENQUAY_HEADER_TABLE),
                            programDir.filePath("CABRILLO-HEADER.txt")));
    QByteArray phone = kRecord2;
    phone.replace("<MODE:2>CW", "<MODE:3>SSB");
    writeBytes(log(), kHead + kRecord1 + phone);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    loadAdif(log());
    convert();
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(form->Label1->text(),
              QStringLiteral("<a href=\"findings\">1 warning; check: 3 warnings</a>"));
    EXPECT_EQ(form->frmWarnings->windowTitle(),
              QStringLiteral("DL1ABC-CQ-WW-CW.log: 0 errors, 3 warnings, 2 QSOs"));
    QListWidget* list = form->frmWarnings->list();
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    ASSERT_EQ(rows.size(), 4) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows[0],
              QStringLiteral(
                  "line 4: record 2 (W1AW 20231125 0000): mode PH is not one of CQ-WW-CW (CW)"));
    EXPECT_EQ(rows[3], QStringLiteral("line 5: warning: CQ-WW-CW is not held in mode PH"));
    EXPECT_EQ(list->currentRow(), 0);

    // The conversion's warning is about the ADIF log's line, the finding
    // about the Cabrillo log's.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MAdif->currentIndex().row(), 3);
    list->setCurrentRow(3);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->MCab->currentIndex().row(), 4);
    EXPECT_EQ(errors(), QStringList());
}
