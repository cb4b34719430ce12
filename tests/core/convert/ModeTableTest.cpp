/*
 * Checks a table of code=name lines that turns a mode code into a mode name, first with lines
 * given to the constructor, then with lines loaded from MODE.txt. The loading tests start from an
 * empty table and call LoadModeTable before looking at modelist() or Mode(). A folder without the
 * file leaves the table empty and throws nothing, while a file that is there but cannot be opened
 * throws a Failure.
 */
#include "ModeTable.h"
#include "Failure.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using ravenquay::ModeTable;

namespace {

struct Case {
    QStringList table;
    const char16_t* code;
    const char16_t* expected;
};

class Mode : public testing::TestWithParam<Case> {};

// The scan does not stop at its first match, and a code that is only the start of a line matches
// too: CW against "CW=CW" and then "CWX=A=B" gives A=B. The name starts after the first '=', so
// later ones belong to it. Blanks around the whole line go, but one just after the '=' stays.
TEST_P(Mode, ScansEveryLineAndTheLastMatchWins) {
    const ModeTable table(testsupport::lines(GetParam().table));
    EXPECT_EQ(table.Mode(GetParam().code), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mode,
    testing::Values(Case{{"CW=CW", "PH=SSB"}, u"CW", u"CW"},
                    Case{{"CW=CW", "PH=SSB"}, u"PH", u"SSB"},
                    Case{{"PH=SSB", "SSB=USB"}, u"SSB", u"USB"},
                    Case{{"PH=SSB", "SSB=USB"}, u"PH", u"SSB"},
                    Case{{" RY=RTTY\t"}, u"RY", u"RTTY"}, Case{{"PH= SSB"}, u"PH", u" SSB"},
                    Case{{"  FM  "}, u"FM", u"FM"}, Case{{"CW=CW", "PH=SSB"}, u"C", u"CW"},
                    Case{{"CW=CW", "CWX=A=B"}, u"CW", u"A=B"},
                    // no match: the code itself (an empty code matches nothing)
                    Case{{"CW=CW", "PH=SSB"}, u"DG", u"DG"}, Case{{"CW=CW"}, u"", u""},
                    Case{{}, u"RY", u"RY"}, Case{{"cw=CW"}, u"CW", u"CW"}));

// Asking for PH twice running, then again after CW, would show an answer left over from an earlier
// lookup.
TEST(ModeTable, RepeatedLookupsGiveTheSameAnswer) {
    const ModeTable table(testsupport::lines({"CW=CW", "PH=SSB"}));
    EXPECT_EQ(table.Mode(u"PH"), u"SSB");
    EXPECT_EQ(table.Mode(u"PH"), u"SSB");
    EXPECT_EQ(table.Mode(u"CW"), u"CW");
    EXPECT_EQ(table.Mode(u"PH"), u"SSB");
}

TEST(LoadModeTable, ReadsModeTxtFromTheFolderWhenPresent) {
    QTemporaryDir dir;
    ModeTable table;
    table.LoadModeTable(dir.path());
    EXPECT_TRUE(table.modelist().isEmpty());

    // Read by the text file rules: mark skipped, lines kept as they are.
    testsupport::writeBytes(dir.filePath("MODE.txt"), "\xEF\xBB\xBFPH=SSB\r\n\r\n RY=RTTY \n");
    table.LoadModeTable(dir.path());
    // The blank line counts, so RY sits at index 2, and the final line feed adds no fourth line.
    // ASSERT stops here because at(2) needs three lines.
    ASSERT_EQ(table.modelist().size(), 3);
    EXPECT_EQ(table.modelist().at(2), u" RY=RTTY ");
    EXPECT_EQ(table.Mode(u"PH"), u"SSB");
    EXPECT_EQ(table.Mode(u"RY"), u"RTTY");
}

TEST(LoadModeTable, UnreadableFileIsAFailureAndLeavesTheTableEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("MODE.txt")); // a folder: not a file, so not there
    ModeTable table;
    EXPECT_NO_THROW(table.LoadModeTable(dir.path()));
    EXPECT_TRUE(table.modelist().isEmpty());

    // A second folder is needed, since the name MODE.txt is taken by a directory in the first.
    QTemporaryDir dir2;
#if defined(Q_OS_WIN)
    // Another program holds the file open without sharing.
    testsupport::writeBytes(dir2.filePath("MODE.txt"), "CW=CW\r\n");
    const testsupport::LockedFile locked(dir2.filePath("MODE.txt"));
    const QString reason = qt_error_string(ERROR_SHARING_VIOLATION);
#else
    // Permissions do not stop the superuser: read as an unprivileged user.
    QFile::setPermissions(dir2.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    testsupport::writeBytes(dir2.filePath("MODE.txt"), "CW=CW\r\n");
    QFile::setPermissions(dir2.filePath("MODE.txt"), QFileDevice::Permissions());
    // Made last, because creating the file and clearing its permissions need the original user's
    // rights.
    const testsupport::Unprivileged nobody;
    const QString reason = QStringLiteral("Permission denied");
#endif
    try {
        table.LoadModeTable(dir2.path());
        FAIL() << "no failure";
    } catch (const ravenquay::Failure& f) {
        EXPECT_TRUE(f.message().startsWith(u"Cannot open file \"")) << f.what();
        // Only the two ends of the message are compared, which leaves out how the folder is
        // spelled.
        EXPECT_TRUE(f.message().endsWith("MODE.txt\". " + reason)) << f.what();
    }
    EXPECT_TRUE(table.modelist().isEmpty());
}

} // namespace
