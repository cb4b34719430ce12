// CheckCommand: ravenquay-convert --check and --score, logs checked and scored.
#pragma once

#include "ConvertCommand.h"

#include <cstdio>

namespace ravenquay {

class ContestTable;
class ConvertOptions;
class HeaderValues;
class ScoringTable;

// --check and --score: every log checked, its findings and its summary line
// printed, and scored, its breakdown printed; nothing is written. With the
// check, the score is counted on the check's way through the log.
// Without header (--score alone) the logs are scored, not checked.
class CheckCommand {
public:
    // Failure when a log has an error or cannot be read.
    static ConvertCommand::ExitStatus run(const ConvertOptions& options,
                                          const ContestTable& contests, const HeaderValues* header,
                                          const ScoringTable& scoring, std::FILE* out,
                                          std::FILE* err, std::FILE* in);
};

} // namespace ravenquay
