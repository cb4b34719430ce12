// FileLocations: where the program's own files live (settings, tables, country file).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace ravenquay {

// Where the program's own files live: the settings file Ravenquay.ini, the
// mode table MODE.txt and the other tables, and the country file cty.dat. Both
// programs ask it, so they agree.
//
// A program running from its own folder (as built, or unpacked on Windows)
// keeps both files beside the executable. An installed program (its folder
// cannot be written, or the tree holds ../share/ravenquay) keeps the settings
// in the user's config folder and takes the mode table from there or from the
// installed default:
//
//   settings    beside the executable when Ravenquay.ini is there already, or
//               when that folder is writable and not part of an installed tree;
//               else <user config>/Ravenquay.ini (the folder is made at the
//               first write)
//   mode table  the first MODE.txt beside the executable, in the user config
//               folder, in ../share/ravenquay (the installed defaults)
//
// On Windows a folder of its own (the zip unpacked anywhere) keeps everything
// beside the executable (Rule::BesideProgram). A folder the installer made
// holds the marker file Ravenquay.installed beside the executable; there the
// shipped MODE.txt and CONTESTS.txt beside the executable are the installed
// defaults, and the settings and the user's own tables are in
// %APPDATA%\Ravenquay (Rule::PerUser), as an installed tree's are on Linux:
// the installer's folder may be read-only, and a per-user install's folder is
// replaced by the next version.
class FileLocations {
public:
    enum class Rule { BesideProgram, BesideProgramOrPerUser, PerUser };
    using WritableTest = std::function<bool(const QString& folder)>;

    // userConfigFolder is the program's own folder inside the user's config
    // folder; isWritable answers for the program folder (a real access test by
    // default).
    FileLocations(QString programFolder, QString userConfigFolder, Rule rule,
                  WritableTest isWritable = {});

    // The rules of this platform for the executable in programFolder, with the
    // user config folder $XDG_CONFIG_HOME/Ravenquay (~/.config/Ravenquay), on
    // Windows those of forWindowsProgram with %APPDATA%.
    static FileLocations forProgram(const QString& programFolder);
    // The Windows rules: Rule::PerUser with roamingAppData/Ravenquay when the
    // installer's marker is beside the executable, else Rule::BesideProgram.
    // roamingAppData may use either separator; empty keeps everything beside.
    static FileLocations forWindowsProgram(const QString& programFolder,
                                           const QString& roamingAppData);

    QString settingsFile() const;
    // The folder whose MODE.txt is the table to load; the program folder when
    // no MODE.txt exists anywhere (loading then finds nothing).
    QString modeTableFolder() const;
    // The header table of the log check (CABRILLO-HEADER.txt), found as the mode
    // table is; the program folder's when none exists anywhere.
    QString headerTableFile() const;

    // The contest tables to read, in order, each later one adding rows and
    // overriding rows of the same contest: the shipped CONTESTS.txt (beside
    // the executable, else the installed one), then the user's own in the
    // user config folder. Only files that exist.
    QStringList contestTableFiles() const;
    // The scoring tables (SCORING.txt) to read, found and ordered as the
    // contest tables are.
    QStringList scoringTableFiles() const;

    // The manual's first page, manual/index.html: the one beside the
    // executable (a build, the Windows folder), else the installed one in
    // manual/ of the installed data folder, whether it exists or not.
    QString manualIndex() const;
    // The country file cty.dat to read, found as the mode table is (beside the
    // executable, in the user config folder, in the installed data folder),
    // else systemFile when it exists; empty when none does. So a user's newer
    // file wins over the one a package installed.
    QString countryFile(const QString& systemFile = systemCountryFile()) const;
    // Where Debian's hamradio-files package puts the country file; empty on
    // Windows.
    static QString systemCountryFile();

    // Where an installed program's default tables are: ../share/ravenquay from
    // the program folder, with Rule::PerUser the program folder itself.
    QString installedDataFolder() const;
    const QString& userConfigFolder() const noexcept { return userConfigFolder_; }

    static constexpr char kSettingsFileName[] = "Ravenquay.ini";
    static constexpr QStringView kModeTableFileName = u"MODE.txt";
    static constexpr QStringView kContestTableFileName = u"CONTESTS.txt";
    static constexpr QStringView kHeaderTableFileName = u"CABRILLO-HEADER.txt";
    static constexpr QStringView kManualIndex = u"manual/index.html";
    static constexpr QStringView kScoringTableFileName = u"SCORING.txt";
    static constexpr QStringView kCountryFileName = u"cty.dat";
    // Put beside the executable by the Windows installer, never in the zip.
    static constexpr QStringView kInstalledMarkerFileName = u"Ravenquay.installed";

private:
    bool installed() const;
    // The shipped file of that name, then the user's own: those that exist.
    QStringList overridingFiles(const QString& name) const;
    // The folder whose file of that name a table like the mode table is read from.
    QString tableFolder(const QString& name) const;

    QString programFolder_;
    QString userConfigFolder_;
    Rule rule_;
    WritableTest isWritable_;
};

} // namespace ravenquay
