// FileLocations: the folders looked in, in order, for each of the program's files.
#include "FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ravenquay {

namespace {

bool hasFile(const QString& folder, const QString& name) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile();
}

} // namespace

FileLocations::FileLocations(QString programFolder, QString userConfigFolder, Rule rule,
                             WritableTest isWritable)
    : programFolder_(std::move(programFolder)), userConfigFolder_(std::move(userConfigFolder)),
      rule_(rule), isWritable_(std::move(isWritable)) {
    if (!isWritable_)
        isWritable_ = [](const QString& folder) {
            const QFileInfo info(folder);
            return info.isDir() && info.isWritable();
        };
}

FileLocations FileLocations::forProgram(const QString& programFolder) {
#ifdef Q_OS_WIN
    return forWindowsProgram(programFolder, qEnvironmentVariable("APPDATA"));
#else
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return FileLocations(programFolder,
                         config.isEmpty() ? QString()
                                          : QDir(config).filePath(QStringLiteral("Ravenquay")),
                         Rule::BesideProgramOrPerUser);
#endif
}

FileLocations FileLocations::forWindowsProgram(const QString& programFolder,
                                               const QString& roamingAppData) {
    if (!hasFile(programFolder, kInstalledMarkerFileName.toString()))
        return FileLocations(programFolder, QString(), Rule::BesideProgram);
    const QString roaming = QDir::fromNativeSeparators(roamingAppData);
    return FileLocations(programFolder,
                         roaming.isEmpty() ? QString()
                                           : QDir(roaming).filePath(QStringLiteral("Ravenquay")),
                         Rule::PerUser);
}

QString FileLocations::installedDataFolder() const {
    if (rule_ == Rule::PerUser)
        return programFolder_;
    return QDir::cleanPath(QDir(programFolder_).filePath(QStringLiteral("../share/ravenquay")));
}

bool FileLocations::installed() const {
    return rule_ == Rule::PerUser || QFileInfo(installedDataFolder()).isDir();
}

QString FileLocations::settingsFile() const {
    const QString name = QString::fromLatin1(kSettingsFileName);
    const QString beside = QDir(programFolder_).filePath(name);
    if (rule_ == Rule::BesideProgram || userConfigFolder_.isEmpty() ||
        hasFile(programFolder_, name))
        return beside;
    // Root can write to /usr/bin; an installed tree keeps settings per user all the same.
    if (!installed() && isWritable_(programFolder_))
        return beside;
    return QDir(userConfigFolder_).filePath(name);
}

QString FileLocations::modeTableFolder() const {
    return tableFolder(kModeTableFileName.toString());
}

QString FileLocations::headerTableFile() const {
    const QString name = kHeaderTableFileName.toString();
    return QDir(tableFolder(name)).filePath(name);
}

QString FileLocations::countryFile(const QString& systemFile) const {
    const QString name = kCountryFileName.toString();
    const QString folder = tableFolder(name);
    if (hasFile(folder, name))
        return QDir(folder).filePath(name);
    if (!systemFile.isEmpty() && QFileInfo(systemFile).isFile())
        return systemFile;
    return {};
}

QString FileLocations::systemCountryFile() {
#ifdef Q_OS_WIN
    return {};
#else
    return QStringLiteral("/usr/share/hamradio-files/cty.dat");
#endif
}

QString FileLocations::tableFolder(const QString& name) const {
    if (rule_ == Rule::BesideProgram)
        return programFolder_;
    // With Rule::PerUser the table beside the program is the installed default.
    if (rule_ != Rule::PerUser && hasFile(programFolder_, name))
        return programFolder_;
    if (hasFile(userConfigFolder_, name))
        return userConfigFolder_;
    if (hasFile(installedDataFolder(), name))
        return installedDataFolder();
    return programFolder_;
}

QString FileLocations::manualIndex() const {
    const QString index = kManualIndex.toString();
    const QString beside = QDir(programFolder_).filePath(index);
    if (rule_ == Rule::BesideProgram || QFileInfo(beside).isFile())
        return beside;
    return QDir(installedDataFolder()).filePath(index);
}

QStringList FileLocations::contestTableFiles() const {
    return overridingFiles(kContestTableFileName.toString());
}

QStringList FileLocations::scoringTableFiles() const {
    return overridingFiles(kScoringTableFileName.toString());
}

QStringList FileLocations::overridingFiles(const QString& name) const {
    QStringList files;
    if (hasFile(programFolder_, name))
        files.append(QDir(programFolder_).filePath(name));
    else if (rule_ != Rule::BesideProgram && hasFile(installedDataFolder(), name))
        files.append(QDir(installedDataFolder()).filePath(name));
    if (rule_ != Rule::BesideProgram && hasFile(userConfigFolder_, name))
        files.append(QDir(userConfigFolder_).filePath(name));
    return files;
}

} // namespace ravenquay
