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
    return FileLocations(programFolder, QString(), Rule::BesideProgram);
#else
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return FileLocations(programFolder,
                         config.isEmpty() ? QString()
                                          : QDir(config).filePath(QStringLiteral("Ravenquay")),
                         Rule::BesideProgramOrPerUser);
#endif
}

QString FileLocations::installedDataFolder() const {
    return QDir::cleanPath(QDir(programFolder_).filePath(QStringLiteral("../share/ravenquay")));
}

bool FileLocations::installed() const {
    return QFileInfo(installedDataFolder()).isDir();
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
    const QString name = kModeTableFileName.toString();
    if (rule_ == Rule::BesideProgram || hasFile(programFolder_, name))
        return programFolder_;
    if (hasFile(userConfigFolder_, name))
        return userConfigFolder_;
    if (hasFile(installedDataFolder(), name))
        return installedDataFolder();
    return programFolder_;
}

QStringList FileLocations::contestTableFiles() const {
    const QString name = kContestTableFileName.toString();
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
