#include "QtDialogSeam.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravenquay::DialogSeam;
using ravenquay::QtDialogSeam;

namespace {

// The dialogs are built and inspected, never shown.
DialogSeam::FileRequest request(const QString& folder) {
    DialogSeam::FileRequest r;
    r.objectName = QStringLiteral("LoadCab");
    r.filters = {QStringLiteral("Cabrillo (*.CBR *.cbr)"), QStringLiteral("Text file (*.txt)")};
    r.selectedFilter = r.filters[1];
    r.directory = folder;
    r.fileName = QStringLiteral("N0CALL.adi");
    return r;
}

TEST(QtDialogSeamTest, SaveDialogAsksBeforeReplacingAndAddsNoExtension) {
    QTemporaryDir folder;
    const auto dialog =
        QtDialogSeam::makeFileDialog(nullptr, request(folder.path()), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
}

TEST(QtDialogSeamTest, OpenDialogTakesAnyNameAndOpensWhereItWasLeft) {
    QTemporaryDir folder;
    const DialogSeam::FileRequest r = request(folder.path());
    const auto dialog = QtDialogSeam::makeFileDialog(nullptr, r, QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("LoadCab"));
    EXPECT_EQ(dialog->nameFilters(), r.filters);
    EXPECT_EQ(dialog->selectedNameFilter(), r.filters[1]);
    EXPECT_EQ(QDir(dialog->directory()), QDir(folder.path()));
}

TEST(QtDialogSeamTest, RequestRemembersTheChosenFolderNameAndFilter) {
    DialogSeam::FileRequest r = request(QString());
    const QString folder = QDir::rootPath() + QStringLiteral("logs/2020");
    r.remember(folder + QStringLiteral("/cqww.txt"), QStringLiteral("Text file (*.txt)"));
    EXPECT_EQ(r.directory, folder);
    EXPECT_EQ(r.fileName, QStringLiteral("cqww.txt"));
    EXPECT_EQ(r.selectedFilter, QStringLiteral("Text file (*.txt)"));
}

} // namespace

TEST(QtDialogSeamTest, BoxesCutOnlyTextsTooLongToLayOut) {
    const QString message =
        QStringLiteral("'%1' is not a valid floating point value.").arg(QString(1 << 20, u'7'));
    const QString shown = QtDialogSeam::boxText(message);
    EXPECT_EQ(shown.size(), QtDialogSeam::kBoxTextLimit + 1);
    EXPECT_TRUE(message.startsWith(shown.chopped(1)));
    const QString ordinary = QStringLiteral("'2G' is not a valid floating point value.");
    EXPECT_EQ(QtDialogSeam::boxText(ordinary), ordinary);
}
