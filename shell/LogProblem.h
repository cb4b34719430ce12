// LogProblem: a problem of the whole Cabrillo log being made, in the window's words.
#pragma once

#include "CabrilloExport.h"

#include <QString>

namespace ravenquay {

// The problem that stops a Cabrillo log as a whole (no contest named, several,
// no callsign, no record of the contest chosen), told as the window tells it:
// what the command line gives with --contest or --header is chosen in the
// Cabrillo Header window.
class LogProblem {
public:
    // The one problem of a log that gave no record problems, or null.
    static const CabrilloExport::Problem* of(const CabrilloExport::Result& result);
    // Whether the Cabrillo Header window can settle problem.
    static bool headerSettles(const CabrilloExport::Problem& problem);
    // problem as a sentence. where ends the advice (" in File > Cabrillo
    // Header"), or is empty inside that window.
    static QString text(const CabrilloExport::Problem& problem, const QString& where);
};

} // namespace ravenquay
