/*
 * Checks which folder or file FileLocations picks for settings, mode table, contest tables, manual
 * and country file under each Rule. Most tests build a throwaway folder tree, put marker files
 * into some of its folders and compare the path returned with the one expected. Whether the
 * program folder counts as writable is answered by a stub, so those results do not hang on real
 * permissions. Two tests go through the factory functions instead, which work out the folders from
 * an environment variable or from a marker file.
 */
#include "FileLocations.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravenquay::FileLocations;
using Rule = FileLocations::Rule;

namespace {

// A program folder prefix/bin, optionally inside an installed tree
// (prefix/share/ravenquay), and a user config folder beside it.
class Tree {
public:
    // The program and user folders exist in every tree, and both start empty. Only the share
    // folder varies, and its presence is what makes the tree count as installed.
    explicit Tree(bool installed) {
        QDir(dir_.path()).mkpath(QStringLiteral("prefix/bin"));
        QDir(dir_.path()).mkpath(QStringLiteral("config/Ravenquay"));
        if (installed)
            QDir(dir_.path()).mkpath(QStringLiteral("prefix/share/ravenquay"));
    }
    QString program() const { return dir_.filePath(QStringLiteral("prefix/bin")); }
    QString user() const { return dir_.filePath(QStringLiteral("config/Ravenquay")); }
    QString installedData() const {
        return dir_.filePath(QStringLiteral("prefix/share/ravenquay"));
    }
    // The predicate gives the same answer for whatever path it is asked about. A real permission
    // check would differ when the tests run as root, who can write to a read-only folder.
    FileLocations locations(Rule rule, bool writable) const {
        return FileLocations(program(), user(), rule,
                             [writable](const QString&) { return writable; });
    }

private:
    // Deletes the whole tree from disk when the Tree is destroyed, so a Tree has to outlive every
    // lookup made on its paths.
    QTemporaryDir dir_;
};

// The same bytes go into every file, the settings file and the installer's marker included,
// because the tests compare paths and never contents.
void touch(const QString& folder, const char* name) {
    testsupport::writeBytes(QDir(folder).filePath(QString::fromLatin1(name)), "PH=SSB\n");
}

// Names a folder symbolically, since the case tables are built before any Tree exists and each
// Tree gets a fresh temporary path.
enum class Where { Program, User, Installed };

struct SettingsCase {
    const char* name;
    Rule rule;
    bool installed;
    // What the stub predicate answers; the folder on disk is not made read-only.
    bool writable;
    bool iniBeside;
    // Only Program or User make sense here: the test takes every value other than Program as the
    // user folder.
    Where expected;
};

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, IsBesideTheProgramOnlyWhenItsFolderServesAsSuch) {
    const SettingsCase& c = GetParam();
    const Tree tree(c.installed);
    if (c.iniBeside)
        touch(tree.program(), "Ravenquay.ini");
    const QString folder = c.expected == Where::Program ? tree.program() : tree.user();
    EXPECT_EQ(tree.locations(c.rule, c.writable).settingsFile(),
              QDir(folder).filePath(QStringLiteral("Ravenquay.ini")));
}

// Under BesideProgramOrPerUser a settings file already beside the program wins, even in a
// read-only or installed folder. Without one, an installed tree gives the user folder though bin
// is writable, and only then does writability decide. BesideProgram ignores both conditions, and
// PerUser leaves the user folder only for an existing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    testing::Values(SettingsCase{"PortableFolder", Rule::BesideProgramOrPerUser, false, true, false,
                                 Where::Program},
                    SettingsCase{"ReadOnlyFolder", Rule::BesideProgramOrPerUser, false, false,
                                 false, Where::User},
                    SettingsCase{"ReadOnlyFolderHoldingTheFile", Rule::BesideProgramOrPerUser,
                                 false, false, true, Where::Program},
                    // Root, or an install into the user's own prefix, can write to bin.
                    SettingsCase{"InstalledWritable", Rule::BesideProgramOrPerUser, true, true,
                                 false, Where::User},
                    SettingsCase{"InstalledReadOnly", Rule::BesideProgramOrPerUser, true, false,
                                 false, Where::User},
                    SettingsCase{"InstalledHoldingTheFile", Rule::BesideProgramOrPerUser, true,
                                 false, true, Where::Program},
                    SettingsCase{"WindowsAlwaysBeside", Rule::BesideProgram, true, false, false,
                                 Where::Program},
                    // A per-user install's folder is writable and replaced by the next version.
                    SettingsCase{"WindowsInstalled", Rule::PerUser, false, true, false,
                                 Where::User},
                    SettingsCase{"WindowsInstalledHoldingTheFile", Rule::PerUser, false, true, true,
                                 Where::Program}),
    [](const auto& c) { return std::string(c.param.name); });

struct ModeCase {
    const char* name;
    Rule rule;
    // This flag and the next two say which folders hold a MODE.txt; several may be set at once to
    // test the order.
    bool beside;
    bool user;
    bool installed;
    Where expected;
};

class ModeTableFolder : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTableFolder, IsTheFirstHoldingModeTxt) {
    const ModeCase& c = GetParam();
    // Always an installed tree, so that the share folder exists even in cases that leave it empty.
    const Tree tree(true);
    if (c.beside)
        touch(tree.program(), "MODE.txt");
    if (c.user)
        touch(tree.user(), "MODE.txt");
    if (c.installed)
        touch(tree.installedData(), "MODE.txt");
    const QString expected = c.expected == Where::Program ? tree.program()
                             : c.expected == Where::User  ? tree.user()
                                                          : tree.installedData();
    // Both sides are cleaned so that another spelling of the same folder, such as one with ".." in
    // it, still compares equal.
    EXPECT_EQ(QDir::cleanPath(tree.locations(c.rule, false).modeTableFolder()),
              QDir::cleanPath(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTableFolder,
    testing::Values(
        ModeCase{"BesideFirst", Rule::BesideProgramOrPerUser, true, true, true, Where::Program},
        ModeCase{"ThenTheUsers", Rule::BesideProgramOrPerUser, false, true, true, Where::User},
        ModeCase{"ThenTheInstalledDefault", Rule::BesideProgramOrPerUser, false, false, true,
                 Where::Installed},
        // Nothing anywhere: loading from the program folder finds no file.
        ModeCase{"NoneAnywhere", Rule::BesideProgramOrPerUser, false, false, false, Where::Program},
        ModeCase{"WindowsOnlyBeside", Rule::BesideProgram, false, true, true, Where::Program},
        // Installed on Windows, the table beside the program is the shipped default.
        ModeCase{"WindowsInstalledUsersFirst", Rule::PerUser, true, true, false, Where::User},
        ModeCase{"WindowsInstalledThenBeside", Rule::PerUser, true, false, true, Where::Program}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(FileLocations, UserConfigFolderFollowsXdgConfigHome) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the portable rules apply on Windows";
#else
    QTemporaryDir config;
    // A null result means the variable was unset, which differs from set but empty; the restore
    // below relies on that to remove it again rather than leave an empty value.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const FileLocations locations = FileLocations::forProgram(QStringLiteral("/usr/bin"));
    // The environment is restored before the checks, so the config folder must have been settled
    // inside forProgram: reading the variable later would give the old value.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(locations.userConfigFolder(), config.filePath(QStringLiteral("Ravenquay")));
    EXPECT_EQ(locations.installedDataFolder(), u"/usr/share/ravenquay");
#endif
}

// Only a folder holding the installer's marker keeps its settings per user, in
// %APPDATA%\Ravenquay; the user's tables there are read after the shipped ones.
TEST(FileLocations, WindowsInstallerMarkerMovesSettingsToAppData) {
    const Tree tree(false);
    const QString roaming = QDir(tree.user()).filePath(QStringLiteral("Roaming"));
    const QString user = QDir(roaming).filePath(QStringLiteral("Ravenquay"));
    // Both folders hold both tables from the start, so the marker written later is the only thing
    // that changes between the two halves.
    touch(tree.program(), "CONTESTS.txt");
    touch(tree.program(), "MODE.txt");
    // Tree creates only the user folder itself, not the Roaming levels below it.
    QDir().mkpath(user);
    touch(user, "CONTESTS.txt");
    touch(user, "MODE.txt");
    const auto in = [](const QString& folder, const char* name) {
        return QDir(folder).filePath(QString::fromLatin1(name));
    };

    const FileLocations portable = FileLocations::forWindowsProgram(tree.program(), roaming);
    EXPECT_EQ(portable.settingsFile(), in(tree.program(), "Ravenquay.ini"));
    EXPECT_EQ(portable.modeTableFolder(), tree.program());
    EXPECT_EQ(portable.contestTableFiles(), QStringList({in(tree.program(), "CONTESTS.txt")}));

    // A new object is built after the marker is written, so nothing here depends on the earlier
    // one noticing it.
    touch(tree.program(), "Ravenquay.installed");
    const FileLocations installed = FileLocations::forWindowsProgram(tree.program(), roaming);
    EXPECT_EQ(installed.settingsFile(), in(user, "Ravenquay.ini"));
    EXPECT_EQ(installed.modeTableFolder(), user);
    EXPECT_EQ(installed.contestTableFiles(),
              QStringList({in(tree.program(), "CONTESTS.txt"), in(user, "CONTESTS.txt")}));
    // Without %APPDATA% nothing else is known: everything stays beside.
    EXPECT_EQ(FileLocations::forWindowsProgram(tree.program(), QString()).settingsFile(),
              in(tree.program(), "Ravenquay.ini"));
}

} // namespace

// The shipped table (beside the program, else installed), then the user's,
// which adds to it; on Windows only the one beside the program.
TEST(ContestTableFiles, ShippedFirstThenTheUsers) {
    const Tree tree(true);
    const auto files = [&](Rule rule) { return tree.locations(rule, false).contestTableFiles(); };
    const auto in = [](const QString& folder) { return QDir(folder).filePath("CONTESTS.txt"); };
    EXPECT_EQ(files(Rule::BesideProgramOrPerUser), QStringList());
    touch(tree.installedData(), "CONTESTS.txt");
    touch(tree.user(), "CONTESTS.txt");
    EXPECT_EQ(files(Rule::BesideProgramOrPerUser),
              QStringList({in(tree.installedData()), in(tree.user())}));
    // The installed and user tables both exist by now, yet this rule looks at neither.
    EXPECT_EQ(files(Rule::BesideProgram), QStringList());
    touch(tree.program(), "CONTESTS.txt");
    // The table beside the program replaces the installed one instead of joining it: three files
    // exist, two are listed.
    EXPECT_EQ(files(Rule::BesideProgramOrPerUser),
              QStringList({in(tree.program()), in(tree.user())}));
    EXPECT_EQ(files(Rule::BesideProgram), QStringList({in(tree.program())}));
}

// Help > Manual opens the manual of the build or the portable folder beside
// the program, else the installed one (Windows: the installer's folder).
TEST(ManualIndex, BesideTheProgramElseInstalled) {
    const Tree tree(true);
    const auto index = [](const QString& folder) {
        return QDir(folder).filePath(QStringLiteral("manual/index.html"));
    };
    const FileLocations installed = tree.locations(Rule::BesideProgramOrPerUser, false);
    // No manual has been written yet, so the last place looked at is returned as a path without
    // the file having to exist.
    EXPECT_EQ(installed.manualIndex(), index(tree.installedData()));
    EXPECT_EQ(tree.locations(Rule::BesideProgram, true).manualIndex(), index(tree.program()));
    EXPECT_EQ(tree.locations(Rule::PerUser, false).manualIndex(), index(tree.program()));

    // The object built before this file existed must now find it, so the lookup has to happen on
    // each call and not once at construction.
    QDir(tree.program()).mkpath(QStringLiteral("manual"));
    testsupport::writeBytes(index(tree.program()), "<html></html>\n");
    EXPECT_EQ(installed.manualIndex(), index(tree.program()));
}

// The first cty.dat beside the program, in the user's folder, installed, then
// the system's; with the installer's rule the user's before the program's.
TEST(CountryFile, FirstFoundWinsTheSystemsLast) {
    const Tree tree(true);
    // Stands in for the system's file and is passed as an argument, which keeps a cty.dat on the
    // test machine out of the result.
    const QString system = QDir(tree.installedData()).filePath("system-cty.dat");
    const auto file = [&](Rule rule) { return tree.locations(rule, false).countryFile(system); };
    const auto in = [](const QString& folder) { return QDir(folder).filePath("cty.dat"); };
    // Unlike the manual, a country file found nowhere gives an empty string, even though a system
    // path was passed.
    EXPECT_EQ(file(Rule::BesideProgramOrPerUser), QString());
    // Files are added from the lowest priority to the highest, so each step shows the new one
    // overriding all those before it.
    touch(tree.installedData(), "system-cty.dat");
    EXPECT_EQ(file(Rule::BesideProgramOrPerUser), system);
    touch(tree.installedData(), "cty.dat");
    EXPECT_EQ(file(Rule::BesideProgramOrPerUser), in(tree.installedData()));
    touch(tree.user(), "cty.dat");
    EXPECT_EQ(file(Rule::BesideProgramOrPerUser), in(tree.user()));
    touch(tree.program(), "cty.dat");
    EXPECT_EQ(file(Rule::BesideProgramOrPerUser), in(tree.program()));
    // All four files exist here, so the differing answers come from the rule alone.
    EXPECT_EQ(file(Rule::PerUser), in(tree.user()));
    EXPECT_EQ(file(Rule::BesideProgram), in(tree.program()));
}
