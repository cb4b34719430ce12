// LogSave: a log the window made written to the file the user chose, in one step.
#pragma once

#include "CabrilloExport.h"

#include <QByteArray>
#include <QString>

namespace ravenquay {

// Writes what Save ADIF and Save Cabrillo save: the file is replaced only once
// all of it is written, so a failure leaves the file there as it was.
class LogSave {
public:
    // Writes bytes, as they are, to path; throws Failure naming path when it
    // cannot be written.
    static void writeBytes(const QString& path, const QByteArray& bytes);
    // Writes the Cabrillo log to path; throws Failure naming path when it
    // cannot be written.
    static void writeCabrillo(const QString& path, const CabrilloExport::Result& log);
    // "CALL-CONTEST.log", each character a file name cannot hold made '-'.
    static QString cabrilloFileName(const QString& callsign, const QString& contest);
};

} // namespace ravenquay
