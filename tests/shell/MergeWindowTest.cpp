// File > Merge into ADIF...: the Cabrillo pane's log merged into a logbook
// the user chooses, shown in the ADIF pane with the report in the list, and
// saved only when asked, byte for byte.
#include "Unit1.h"

#include "FakeDialogSeam.h"
#include "LineView.h"
#include "TestSupport.h"
#include "TextFileReader.h"
#include "WarningList.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using ravenquay::TextFileReader;
using ravenquay::TForm1;
using testsupport::fixture;
using testsupport::readBytes;

namespace {

class MergeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(RAVENQUAY_MODE_TABLE), programDir.filePath("MODE.txt")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RAVENQUAY_CONTEST_TABLE),
                                programDir.filePath("CONTESTS.txt")));
        form = std::make_unique<TForm1>(programDir.path(), dialogs);
    }
    void merge(const QString& logbook) {
        dialogs.openAnswers.push_back({logbook, {}});
        form->MergeIntoADIF1->trigger();
    }
    QStringList rows() const {
        QStringList all;
        for (int i = 0; i < form->frmWarnings->list()->count(); ++i)
            all.append(form->frmWarnings->list()->item(i)->text());
        return all;
    }

    QTemporaryDir programDir;
    QTemporaryDir work;
    FakeDialogSeam dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(MergeWindowTest, ShowsTheMergedLogbookAndTheReportAndSavesItWhenAsked) {
    // Without a Cabrillo log there is nothing to merge: the error box says what to do.
    merge(fixture("merge-logbook.adi"));
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_TRUE(dialogs.errorBoxes.front().text.contains("Load a Cabrillo log first"));
    EXPECT_TRUE(dialogs.openRequests.empty());
    dialogs.openAnswers.clear();

    dialogs.openAnswers.push_back({fixture("merge-contest.cbr"), {}});
    form->LoadCabrillo1->trigger();
    merge(fixture("merge-logbook.adi"));
    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_EQ(dialogs.openRequests[1].objectName, QStringLiteral("MergeLogbook"));
    EXPECT_EQ(dialogs.errorBoxes.size(), 1u);

    // The same bytes as the command line writes, shown in the ADIF pane.
    const testsupport::ProcessResult cli = testsupport::runProcess(
        QStringLiteral(RAVENQUAY_CONVERT),
        {"--merge", fixture("merge-logbook.adi"), fixture("merge-contest.cbr")});
    ASSERT_EQ(cli.status, 0);
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::decodeLines(cli.out));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<a href=\"merge\">4 of 5 matched</a>"));
    const QStringList said = rows();
    ASSERT_EQ(said.size(), 4);
    EXPECT_EQ(said[0], QStringLiteral("merge-logbook.adi: record 3 (K1ABC 20241123 0005): "
                                      "RST_RCVD '579' kept; the log has '599'"));
    EXPECT_TRUE(said[3].startsWith("merge-logbook.adi: 4 of 5 QSO lines matched"));

    // Nothing was written; Save ADIF proposes the logbook's name and writes the bytes.
    EXPECT_TRUE(dialogs.saveRequests.empty());
    const QString out = work.filePath("merged.adi");
    dialogs.saveAnswers.push_back({out, {}});
    form->SaveADIF1->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("merge-logbook.adi"));
    EXPECT_EQ(readBytes(out), cli.out);

    // A logbook that cannot be read changes nothing.
    const QString broken = work.filePath("broken.adi");
    testsupport::writeBytes(broken, "<CALL:5>K1ABC<QSO_DATE:8>2024");
    merge(broken);
    EXPECT_EQ(dialogs.errorBoxes.size(), 2u);
    EXPECT_EQ(form->MAdif->lines(), TextFileReader::decodeLines(cli.out));
}
