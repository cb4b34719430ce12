// CabrilloCommand: ravenquay-convert --cabrillo, ADIF logs into Cabrillo logs.
#pragma once

#include "CabrilloExport.h"
#include "ConvertCommand.h"

#include <QString>

#include <cstdio>

namespace ravenquay {

class ContestTable;
class ConvertOptions;
class HeaderValues;
class LogScorer;

// --cabrillo: each log into its Cabrillo log, every problem of a log reported
// and nothing written for it; the others go on. What is written is checked
// (CabrilloCheck) when header names the header table: its findings are the
// log's warnings. With scorer, a log the scoring table scores claims its score
// (CLAIMED-SCORE) unless the header lines claim one.
class CabrilloCommand {
public:
    // Usage when the one log named fails for the command line's sake (no
    // contest, say); Failure when any log fails.
    static ConvertCommand::ExitStatus run(const ConvertOptions& options,
                                          const ContestTable& contests, const HeaderValues* header,
                                          const LogScorer* scorer, std::FILE* out, std::FILE* err,
                                          std::FILE* in);

private:
    // One log converted, written and checked; whether it failed. usage is set
    // when a problem is the command line's.
    static bool convertLog(const QString& name, const CabrilloExport& cabrillo,
                           const ConvertOptions& options, const ContestTable& contests,
                           const HeaderValues* header, const LogScorer* scorer, std::FILE* out,
                           std::FILE* err, std::FILE* in, bool& usage);
};

} // namespace ravenquay
