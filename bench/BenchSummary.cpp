/*
 * Turns the medians of a Google Benchmark run into summary rows of three texts: the case, its time
 * and its rates. The reporter first lets the console output happen, then picks the medians whose
 * argument text matches and hands each to add. There a row is appended to the shared file if one
 * is named and opens, or else joins a list in memory that an exit handler prints.
 */
#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

struct Row {
    std::string what, median, detail;
};

std::vector<Row>& pendingRows() {
    static std::vector<Row> rows;
    return rows;
}

void printPendingRows() {
    std::printf("\n");
    for (const Row& r : pendingRows())
        std::printf("| %-44s | %10s | %s\n", r.what.c_str(), r.median.c_str(), r.detail.c_str());
}

std::string megaPerSecond(double perSecond, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s/s", perSecond / 1e6, unit);
    return text;
}

// Shows every run as usual and keeps the medians asked for.
class MedianCollector final : public benchmark::ConsoleReporter {
public:
    explicit MedianCollector(std::string args) : args_(std::move(args)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const bool wanted = run.run_name.args == args_;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!wanted || !median || run.error_occurred)
                continue;
            // The adjusted time is in the case's own unit, so it is divided by the units in a
            // second: 12.5 in milliseconds gives 12.5 / 1000 = 0.0125 s.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string detail;
            if (auto bytes = run.counters.find("bytes_per_second"); bytes != run.counters.end())
                detail = megaPerSecond(bytes->second.value, "MB");
            if (auto items = run.counters.find("items_per_second"); items != run.counters.end())
                detail +=
                    (detail.empty() ? "" : ", ") + megaPerSecond(items->second.value, "M lines");
            BenchSummary::add(name, BenchSummary::formatSeconds(seconds), detail);
        }
    }

private:
    std::string args_;
};

} // namespace

// The unit is chosen before rounding: 0.0125 gives "12.5 ms", while 0.99999 is still below 1 and
// gives "1000.0 ms".
std::string BenchSummary::formatSeconds(double seconds) {
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
}

void BenchSummary::add(const std::string& what, const std::string& median,
                       const std::string& detail) {
    if (const char* path = std::getenv("RAVENQUAY_BENCH_SUMMARY"); path != nullptr && *path != 0) {
        // Appending keeps the rows of executables that ran earlier. If the file cannot be opened,
        // the row falls through to the list below.
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\t%s\t%s\n", what.c_str(), median.c_str(), detail.c_str());
            std::fclose(f);
            return;
        }
    }
    // Only the first row registers the handler, so the table prints once. Calling pendingRows
    // before atexit also matters: the list is then built first and destroyed after the handler has
    // read it.
    if (pendingRows().empty())
        std::atexit(printPendingRows);
    pendingRows().push_back({what, median, detail});
}

int BenchSummary::runBenchmarks(int argc, char** argv, const std::string& rowArgs) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianCollector reporter(rowArgs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace ravenquay
