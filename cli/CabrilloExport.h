#pragma once

#include "ContestTable.h"
#include "ConvertOptions.h"
#include "LogSource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ravenquay {

// One ADIF log made a Cabrillo 3.0 log the way the converter does it with
// --cabrillo: the contest chosen, the records of that contest inside the UTC
// window converted (CabrilloConversion), the header written around them.
// Either every record gives its line or nothing is written.
class CabrilloExport {
public:
    // What failed, named for the user: the subject (the log or the header
    // file) and why. usage: the command line must say more (--contest).
    struct Problem {
        QString subject;
        QString message;
        bool usage = false;
    };

    CabrilloExport(const ContestTable& contests, const ConvertOptions& options);

    // The Cabrillo log for log, lines ending in CR LF; empty with problems set
    // when it cannot be made.
    QByteArray make(const LogSource& log, std::vector<Problem>& problems) const;

    // Writes bytes to path, replacing the file only once all are on disk;
    // throws Failure naming the file.
    static void writeFile(const QString& path, const QByteArray& bytes);

private:
    const Contest* contestNamed(QStringView name) const;

    const ContestTable& contests_;
    const ConvertOptions& options_;
};

} // namespace ravenquay
