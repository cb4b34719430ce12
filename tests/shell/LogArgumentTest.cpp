#include "LogArgument.h"

#include "ErrorBox.h"
#include "FakeDialogSeam.h"
#include "LineView.h"
#include "TestSupport.h"
#include "TextFileReader.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravenquay::LogArgument;
using ravenquay::TForm1;

namespace {

TEST(LogArgument, IsTheFirstArgumentMadeAbsolute) {
    EXPECT_TRUE(LogArgument::fromArguments({QStringLiteral("Ravenquay")}).isEmpty());
    const QString absolute = QDir::rootPath() + QStringLiteral("logs/a.cbr");
    EXPECT_EQ(LogArgument::fromArguments(
                  {QStringLiteral("Ravenquay"), absolute, QStringLiteral("b.cbr")}),
              absolute);
    EXPECT_EQ(LogArgument::fromArguments({QStringLiteral("Ravenquay"), QStringLiteral("a.cbr")}),
              QDir::current().absoluteFilePath(QStringLiteral("a.cbr")));
}

class OpenedLog : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    FakeDialogSeam dialogs;
    TForm1 form{programDir.path(), dialogs};
};

TEST_F(OpenedLog, LoadsOnceTheEventLoopRuns) {
    const QString log = QStringLiteral(RAVENQUAY_SAMPLE);
    LogArgument::openWhenShown(form, log);
    EXPECT_TRUE(form.MCab->lines().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(form.MCab->lines(), ravenquay::TextFileReader::readFile(log));
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(OpenedLog, MissingFileGivesOneErrorBoxAndAnEmptyPane) {
    QTemporaryDir work;
    const QString missing = work.filePath(QStringLiteral("gone.cbr"));
    LogArgument::openWhenShown(form, missing);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.MCab->lines().isEmpty());
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text,
              ravenquay::ErrorBox::text(
                  QStringLiteral("Cannot open file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(missing),
                           testsupport::missingReason(testsupport::Missing::File))));
}

} // namespace
