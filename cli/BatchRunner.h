// BatchRunner: many logs converted in one run, each into a file of its own, on every core.
#pragma once

#include "AdifExport.h"
#include "LogSource.h"
#include "ModeTable.h"

#include <QString>

#include <functional>
#include <vector>

namespace ravenquay {

// Converts many logs in one run, each into a file of its own, spread over the
// cores: what starting the converter once per log would do, without paying
// for a start per log. Every log starts from a fresh conversion state; a log
// that fails writes nothing and the others carry on. Each file is replaced
// atomically; the files reach the disk in groups, one wait per group rather
// than one per file, and are put in place only once they are there.
class BatchRunner {
public:
    struct Job {
        LogSource log;
        QString output;
    };
    // Called for every failure, one call at a time, from any thread.
    using Report = std::function<void(const QString& subject, const QString& message)>;

    // settings serve every log (their inBlocks aside: the logs themselves
    // are spread over the cores).
    BatchRunner(const ModeTable& modes, const ContestTable& contests,
                AdifExport::Settings settings);

    // Returns whether every job succeeded. threads 0: one per core. warn,
    // when given, gets the warnings of each log written (AdifExport::warnings),
    // one call at a time.
    bool run(const std::vector<Job>& jobs, const Report& report, unsigned threads = 0,
             const Report& warn = {}) const;

    static constexpr int kGroupFiles = 32;

private:
    const ModeTable& modes_;
    const ContestTable& contests_;
    AdifExport::Settings settings_;
};

} // namespace ravenquay
