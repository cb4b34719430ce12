// The conversion's parts at 10k, 100k and 1M QSO lines: reading, parsing,
// the conversion run and the writer, in lines/s and MB/s of the log's text
// (the ADIF file's for the writer and the ADIF reader).
#include "AdifReader.h"
#include "BenchSummary.h"
#include "ConversionRun.h"
#include "LineList.h"
#include "LogGenerator.h"
#include "ModeTable.h"
#include "QsoLineParser.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "TextLineReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace ravenquay;

// Google Benchmark may call a benchmark function several times for one size, so each log is made
// once and kept. References into a std::map stay valid when other sizes are added, which lets
// callers hold on to the result.
const QByteArray& generatedLog(std::int64_t qsos) {
    static std::map<std::int64_t, QByteArray> logs;
    QByteArray& log = logs[qsos];
    if (log.isEmpty())
        log = LogGenerator::generate({qsos, 1, true, false});
    return log;
}

// Kept per size like the log itself, so that benchmarks starting from lines don't time the
// decoding.
const LineList& logLines(std::int64_t qsos) {
    static std::map<std::int64_t, LineList> lists;
    LineList& lines = lists[qsos];
    if (lines.isEmpty())
        lines = TextFileReader::decodeLines(generatedLog(qsos));
    return lines;
}

// A logbook's ADI export of n QSOs: a header, then records of a dozen fields
// as general loggers write them (FT8 and FT4 as MFSK submodes, a UTF-8 name
// in every eighth record, lengths in bytes), CR LF after each record.
const QByteArray& generatedAdif(std::int64_t qsos) {
    static std::map<std::int64_t, QByteArray> files;
    QByteArray& adif = files[qsos];
    if (!adif.isEmpty())
        return adif;
    // Room for the longest record, which stays below 260 bytes, so the array need not grow while
    // it is filled.
    adif.reserve(static_cast<qsizetype>(qsos) * 260 + 200);
    adif += "Generated for the benchmark\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:5>bench\r\n<EOH>\r\n";
    // The length comes from the value itself and so always agrees with it: "DL5ABC" becomes
    // <CALL:6>DL5ABC and a space.
    const auto field = [&](const char* name, const QByteArray& value) {
        adif += '<';
        adif += name;
        adif += ':';
        adif += QByteArray::number(value.size());
        adif += '>';
        adif += value;
        adif += ' ';
    };
    static const char* const kModes[] = {"CW", "SSB", "FT8", "FT4", "RTTY"};
    static const char* const kBands[] = {"160m", "80m", "40m", "20m", "15m", "10m"};
    // Runs parallel to kBands: one index picks both, so the two tables must keep the same order
    // and length.
    static const char* const kFreqs[] = {"1.830", "3.525", "7.074", "14.080", "21.200", "28.500"};
    // A xorshift generator with a fixed start, giving the same records every time. The start must
    // not be zero, since shifts and XOR would then yield zero forever.
    std::uint64_t x = 88172645463325252ULL;
    for (std::int64_t i = 0; i < qsos; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const int band = static_cast<int>(x % 6);
        // Other bits of the same number are used for each field, so one step of the generator
        // serves the band, mode, call and received serial.
        const int mode = static_cast<int>((x >> 8) % 5);
        const QByteArray serial = QByteArray::number(i + 1);
        field("CALL", "DL" + QByteArray::number(static_cast<int>((x >> 16) % 10)) + "ABC");
        field("QSO_DATE", "20240105");
        field("TIME_ON", QByteArray::number(100000 + (i % 140000)));
        field("BAND", kBands[band]);
        field("FREQ", kFreqs[band]);
        // These are the positions of FT8 and FT4 in kModes; reordering that table means changing
        // this test.
        if (mode == 2 || mode == 3) {
            field("MODE", "MFSK");
            field("SUBMODE", kModes[mode]);
        } else {
            field("MODE", kModes[mode]);
        }
        field("RST_SENT", "599");
        field("RST_RCVD", "599");
        field("STX", serial);
        field("SRX", QByteArray::number(static_cast<int>((x >> 24) % 2000)));
        field("STATION_CALLSIGN", "W1AW");
        field("CONTEST_ID", "CQ-WW-CW");
        if (i % 8 == 0)
            field("NAME", "J\xC3\xB6rg M\xC3\xBCller");
        adif += "<EOR>\r\n";
    }
    return adif;
}

// Built on the first call and then shared, so the timed loops that ask for it pay for its
// construction at most once.
const ModeTable& modeTable() {
    static const ModeTable table({u"CW=CW", u"PH=SSB", u"FM=FM", u"RY=RTTY"});
    return table;
}

// Converts the generated log once per size, with a fresh state, so that the writer's benchmark
// times the writing alone.
const LineList& adifLines(std::int64_t qsos) {
    static std::map<std::int64_t, LineList> lists;
    LineList& lines = lists[qsos];
    if (lines.isEmpty()) {
        ConversionState state;
        ConversionRun::run(logLines(qsos), state, modeTable(), {}, lines);
    }
    return lines;
}

// Stands in for the log's size in bytes where only its lines are at hand. The 2 is for CR LF, and
// the generated log is plain ASCII, so one character is one byte.
qsizetype characters(const LineList& lines) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        n += lines.at(i).size() + 2;
    return n;
}

// Removed with its files when the program ends, as the static object is destroyed then.
const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

// Takes the amounts of one iteration. The library expects totals over all iterations and divides
// them by the time: 5 iterations over 80 MB are set as 400 MB. The resulting bytes_per_second and
// items_per_second are the counters that the summary row reads.
void report(benchmark::State& state, std::int64_t bytes, std::int64_t lines) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * lines);
}

// Decoding and splitting in pieces, the converter's way of reading.
void BM_TextLineReader(benchmark::State& state) {
    const QByteArray& log = generatedLog(state.range(0));
    std::int64_t lines = 0;
    for (auto _ : state) {
        TextLineReader reader(log);
        QStringView line;
        // Counted afresh in each iteration, so the report gets the lines of one pass and not the
        // sum.
        lines = 0;
        while (reader.next(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    report(state, log.size(), lines);
}

// A whole file into one LineList, the desktop program's way of loading a log.
void BM_ReadFile(benchmark::State& state) {
    const QByteArray& log = generatedLog(state.range(0));
    const QString path = scratch().filePath(QStringLiteral("read.cbr"));
    {
        // The inner scope closes the file before the timing starts, so that all of it has been
        // written out. After SkipWithError the loop below does not run.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
            state.SkipWithError("cannot write the log");
    }
    std::int64_t lines = 0;
    for (auto _ : state) {
        const LineList list = TextFileReader::readFile(path);
        lines = list.size();
        benchmark::DoNotOptimize(lines);
    }
    report(state, log.size(), lines);
}

// The test for a QSO line is timed along with the parsing. The rate in lines counts only parsed
// lines, whereas the bytes include the header.
void BM_ParseQsoLine(benchmark::State& state) {
    const LineList& lines = logLines(state.range(0));
    QsoFieldViews fields;
    std::int64_t parsed = 0;
    for (auto _ : state) {
        parsed = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!ConversionRun::isQsoLine(lines.at(i)))
                continue;
            QsoLineParser::ParseQsoLine(lines.at(i), TailRule::Normal, false, modeTable(), fields);
            ++parsed;
        }
        benchmark::DoNotOptimize(fields.rcvdexch);
    }
    report(state, characters(lines), parsed);
}

class NullSink final : public LineSink {
public:
    // Using the pointer keeps the compiler from dropping the work that produced the line.
    void addLine(QStringView line) override { benchmark::DoNotOptimize(line.data()); }
};

// Both passes, records handed to a sink that keeps nothing.
void BM_ConversionRun(benchmark::State& state) {
    const LineList& lines = logLines(state.range(0));
    for (auto _ : state) {
        // Each iteration needs a new state, filled by the header scan before the run is built on
        // it; a reused one would carry over what the last pass left.
        ConversionState conversion;
        ConversionRun::ScanHeader(lines, conversion);
        NullSink sink;
        ConversionRun::WriteAdifHeader(sink);
        ConversionRun run(conversion, modeTable(), {});
        for (qsizetype i = 0; i < lines.size(); ++i)
            run.convertLine(lines.at(i), sink);
    }
    report(state, characters(lines), lines.size());
}

// The same into a LineList, as the desktop program fills its ADIF pane.
void BM_ConversionRunToList(benchmark::State& state) {
    const LineList& lines = logLines(state.range(0));
    for (auto _ : state) {
        ConversionState conversion;
        // Created inside the loop, so growing and freeing the list are part of the time.
        LineList out;
        ConversionRun::run(lines, conversion, modeTable(), {}, out);
        benchmark::DoNotOptimize(out.size());
    }
    report(state, characters(lines), lines.size());
}

// An ADI export read into records, the first step of ADIF to Cabrillo.
void BM_AdifReader(benchmark::State& state) {
    const QByteArray& adif = generatedAdif(state.range(0));
    std::int64_t records = 0;
    for (auto _ : state) {
        const AdifLog log = AdifReader::read(adif);
        records = log.size();
        benchmark::DoNotOptimize(records);
    }
    report(state, adif.size(), records);
}

// The same file is written again in each iteration. Its size is taken from the disk after the
// loop, so the rate rests on the bytes really there.
void BM_TextFileWriter(benchmark::State& state) {
    const LineList& lines = adifLines(state.range(0));
    const QString path = scratch().filePath(QStringLiteral("write.adi"));
    for (auto _ : state)
        TextFileWriter::writeFile(path, lines);
    report(state, QFileInfo(path).size(), lines.size());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
    // Repetitions are needed for the summary: without them the library computes no median and no
    // row is added.
    b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_TextLineReader)->Apply(sizes);
BENCHMARK(BM_ReadFile)->Apply(sizes);
BENCHMARK(BM_ParseQsoLine)->Apply(sizes);
BENCHMARK(BM_ConversionRun)->Apply(sizes);
BENCHMARK(BM_ConversionRunToList)->Apply(sizes);
BENCHMARK(BM_TextFileWriter)->Apply(sizes);
BENCHMARK(BM_AdifReader)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    // Must equal an argument set in sizes, written as plain digits; with no match the summary
    // stays empty.
    return ravenquay::BenchSummary::runBenchmarks(argc, argv, "1000000");
}
