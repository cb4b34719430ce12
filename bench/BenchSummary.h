#pragma once

#include <string>

namespace ravenquay {

// The short table that `make bench` prints at its end. Every bench_*
// executable adds its rows to the file named by RAVENQUAY_BENCH_SUMMARY, which
// scripts/bench.sh prints once all have run; without that variable the rows are
// printed at the end of the executable's own output.
class BenchSummary {
public:
    static void add(const std::string& what, const std::string& median, const std::string& detail);

    // Runs the registered Google Benchmark cases with the console reporter and
    // adds a row for the median of every case whose arguments are rowArgs.
    static int runBenchmarks(int argc, char** argv, const std::string& rowArgs);

    static std::string formatSeconds(double seconds);
};

} // namespace ravenquay
