// MergeCommand: ravenquay-convert --merge, the logs' exchange merged into a logbook.
#pragma once

#include "ConvertCommand.h"

#include <cstdio>

namespace ravenquay {

class ContestTable;
class ConvertOptions;
class ModeTable;

// ravenquay-convert --merge LOGBOOK [-o FILE] LOG...: the logs' exchange
// merged into the logbook (LogbookMerge), written to FILE (replaced only once
// all of it is on disk) or to out. What the merge reports goes to err, a line
// each; with --quiet only its line of counts.
class MergeCommand {
public:
    // Failure when the logbook, a log or the output fails: nothing is then
    // written to a file.
    static ConvertCommand::ExitStatus run(const ConvertOptions& options, const ModeTable& modes,
                                          const ContestTable& contests, std::FILE* out,
                                          std::FILE* err, std::FILE* in);
};

} // namespace ravenquay
