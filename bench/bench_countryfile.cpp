// The country file: reading the cty.dat Debian's hamradio-files installs, and
// a million lookups of where a call is and of its WPX prefix.
#include "BenchSummary.h"
#include "CountryFile.h"
#include "FileLocations.h"
#include "WpxPrefix.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace ravenquay;

QString countryFilePath() {
    return FileLocations::systemCountryFile();
}

// Calls as logs hold them: home calls of many countries, portable forms, a
// few maritime, each with another suffix.
const std::vector<QString>& calls() {
    // Filled on the first call and shared afterwards. The lookup benchmarks call this before their
    // timed loop, so building the list is not measured.
    static std::vector<QString> list;
    if (!list.empty())
        return list;
    static const char* const kShapes[] = {
        "DL%1", "K%1",   "W%1/4", "JA%1",   "UA9%1",  "DL/K%1/P", "KH6/W%1", "VE3%1",    "IT9%1",
        "G%1",  "EA8%1", "VK2%1", "PY%1/M", "N%1/MM", "ZS6%1",    "LU%1",    "OH%1/QRP", "9A%1"};
    // A xorshift generator from a fixed seed, so each run looks up the same 4096 calls. The seed
    // must not be zero, because shifts and XORs would then yield zero for ever.
    std::uint64_t x = 88172645463325252ULL;
    list.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // One digit and three letters, the letters taken from the state shifted by 8, 13 and 18
        // bits. Suffix 4ABC in the shape W%1/4 gives W4ABC/4.
        QString suffix = QString::number(static_cast<int>(x % 10));
        for (int k = 0; k < 3; ++k)
            suffix += QChar(u'A' + static_cast<char16_t>((x >> (8 + 5 * k)) % 26));
        // The shape comes from the upper 32 bits, modulo the 18 shapes.
        list.push_back(QString::fromLatin1(kShapes[(x >> 32) % std::size(kShapes)]).arg(suffix));
    }
    return list;
}

void BM_CountryFileRead(benchmark::State& state) {
    // Without an installed file the benchmark is marked as skipped and returns before its loop
    // starts.
    if (!QFile::exists(countryFilePath())) {
        state.SkipWithError("no country file installed");
        return;
    }
    for (auto _ : state) {
        const CountryFile file = CountryFile::read(countryFilePath());
        // Using the result keeps the compiler from dropping the read as dead code.
        benchmark::DoNotOptimize(file.entities());
    }
}

void BM_Locate(benchmark::State& state) {
    if (!QFile::exists(countryFilePath())) {
        state.SkipWithError("no country file installed");
        return;
    }
    // Read once, outside the loop, so that only the lookups are timed.
    const CountryFile file = CountryFile::read(countryFilePath());
    const std::vector<QString>& list = calls();
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        int zones = 0;
        // The index wraps round the list: a million lookups pass over the 4096 calls about 244
        // times, so nearly all of them are repeats.
        for (std::int64_t i = 0; i < n; ++i)
            zones += file.locate(list[static_cast<size_t>(i) % list.size()]).cqZone;
        benchmark::DoNotOptimize(zones);
    }
    // Iterations times lookups per iteration, from which the library derives a rate per single
    // lookup.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

void BM_EntityOf(benchmark::State& state) {
    if (!QFile::exists(countryFilePath())) {
        state.SkipWithError("no country file installed");
        return;
    }
    const CountryFile file = CountryFile::read(countryFilePath());
    const std::vector<QString>& list = calls();
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        qsizetype sum = 0;
        for (std::int64_t i = 0; i < n; ++i)
            sum += file.entityOf(list[static_cast<size_t>(i) % list.size()]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

// Works on the call's text alone, so unlike the other lookups it needs no country file and no
// check for one.
void BM_WpxPrefix(benchmark::State& state) {
    const std::vector<QString>& list = calls();
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        qsizetype length = 0;
        for (std::int64_t i = 0; i < n; ++i)
            length += WpxPrefix::of(list[static_cast<size_t>(i) % list.size()]).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

BENCHMARK(BM_CountryFileRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Locate)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EntityOf)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WpxPrefix)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The same number as the Arg of the three lookup benchmarks, written as text. Change them
    // together, or their medians no longer match the summary's filter.
    return ravenquay::BenchSummary::runBenchmarks(argc, argv, "1000000");
}
