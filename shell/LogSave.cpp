// LogSave: the one-step writes of Save ADIF and Save Cabrillo, and the name proposed for a log.
#include "LogSave.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "TextFileWriter.h"

namespace ravenquay {

// Puts a finished log on disk through an AtomicFile: open, write and commit run in that order, and
// the first to fail ends the chain and becomes a Failure built from the path and the file's error
// text. It also builds the file name proposed for a Cabrillo log.
void LogSave::writeBytes(const QString& path, const QByteArray& bytes) {
    AtomicFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

void LogSave::writeCabrillo(const QString& path, const CabrilloExport::Result& log) {
    AtomicFile file(path);
    if (!file.open() || !log.write([&file](QByteArrayView bytes) { return file.write(bytes); }) ||
        !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

QString LogSave::cabrilloFileName(const QString& callsign, const QString& contest) {
    QString name = callsign + u'-' + contest;
    // Control characters are replaced along with the nine listed: "K1ABC/P" and "CQ-WW-CW" give
    // "K1ABC-P-CQ-WW-CW.log".
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    return name + QStringLiteral(".log");
}

} // namespace ravenquay
