// ravenquay-convert end to end, as a user runs it, with its peak memory, and
// beside it in the same run: cat (the floor: reading the log) and a
// minimal awk script doing the same job. The runs take turns, so that the
// load of a shared machine falls on all of them alike; medians are reported.
#include "BenchSummary.h"
#include "LogGenerator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using ravenquay::BenchSummary;

struct Sample {
    double seconds = 0;
    double peakKiB = 0;
    bool ok = false;
};

// Runs argv with standard output sent to outPath, as a shell would. With
// findings, exit status 1 (a log check that found an error) is a success too.
Sample run(const std::vector<std::string>& args, const std::string& outPath,
           bool findings = false) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Sample s;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            s.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            s.peakKiB = static_cast<double>(usage.ru_maxrss);
            s.ok = WIFEXITED(status) &&
                   (WEXITSTATUS(status) == 0 || (findings && WEXITSTATUS(status) == 1));
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string stdoutPath;
    std::string removeBefore; // the output of the last run, removed untimed
    qint64 inputBytes = 0;
    int runs = 5;
    std::vector<Sample> samples;
    bool findings = false; // a log check: exit status 1 is no failure

    double median() const {
        std::vector<double> t;
        for (const Sample& s : samples)
            t.push_back(s.seconds);
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : t[t.size() / 2];
    }
    double peak() const {
        double p = 0;
        for (const Sample& s : samples)
            p = std::max(p, s.peakKiB);
        return p;
    }
};

// Made by ravenquay-genlog, not in this process: a child's peak memory as the
// system reports it includes what its parent held when it started.
std::string writeLog(const std::string& genlog, const QTemporaryDir& dir, const char* name,
                     const char* qsos, qint64& size) {
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    if (!run({genlog, qsos, "1", "--tx"}, path).ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    size = QFileInfo(QString::fromStdString(path)).size();
    return path;
}

// Whether the first records of an ADIF 3 file have the fields the contest
// table gives a CQ-WW-CW log.
bool holdsTableFields(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) && file.read(1 << 16).contains("<CQZ:");
}

// Contest sponsors convert thousands of logs at once: one run with -d against
// a shell loop that starts the converter once per log. The loop runs over a
// sample of the logs; its time per log stands for all of them.
void batchRow(const std::string& convert, const QTemporaryDir& dir, int rounds) {
    constexpr int kLogs = 10000;
    constexpr int kLoopSample = 300;
    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(logs);
    std::vector<std::string> batch = {convert, "-d", out.toStdString()};
    std::vector<std::string> loop = {
        "bash", "-c", "for f in \"$@\"; do \"$0\" -o \"$f.adi\" \"$f\" || exit 1; done", convert};
    qint64 bytes = 0;
    for (int i = 0; i < kLogs; ++i) {
        const QString path = logs + QStringLiteral("/log%1.cbr").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        const QByteArray log = ravenquay::LogGenerator::generate(
            {1000, static_cast<std::uint64_t>(i + 1), i % 2 == 0, false});
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        bytes += log.size();
        batch.push_back(path.toStdString());
        if (i < kLoopSample)
            loop.push_back(path.toStdString());
    }
    std::vector<double> batchTimes;
    std::vector<double> loopTimes;
    for (int round = 0; round < std::max(1, rounds / 2); ++round) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const Sample b = run(batch, "/dev/null");
        const Sample l = run(loop, "/dev/null");
        batchTimes.push_back(b.seconds);
        loopTimes.push_back(l.seconds * kLogs / kLoopSample);
        std::printf("%-40s %8d %8.3f s %7.1f MB%s\n", "ravenquay-convert -d, 10k logs", round + 1,
                    b.seconds, b.peakKiB / 1024.0, b.ok ? "" : "  FAILED");
        std::printf("%-40s %8d %8.3f s (%d logs)%s\n", "loop, one run per log, 10k logs", round + 1,
                    l.seconds * kLogs / kLoopSample, kLoopSample, l.ok ? "" : "  FAILED");
        std::fflush(stdout);
    }
    std::sort(batchTimes.begin(), batchTimes.end());
    std::sort(loopTimes.begin(), loopTimes.end());
    const double batchMedian = batchTimes[batchTimes.size() / 2];
    const double loopMedian = loopTimes[loopTimes.size() / 2];
    char detail[200];
    std::snprintf(detail, sizeof detail,
                  "%.0f MB of logs; a loop of one run per log takes %.1f s, %.1fx as long",
                  static_cast<double>(bytes) / 1e6, loopMedian, loopMedian / batchMedian);
    BenchSummary::add("ravenquay-convert -d, 10k logs of 1k QSOs",
                      BenchSummary::formatSeconds(batchMedian), detail);
    QDir(out).removeRecursively();
    QDir(logs).removeRecursively();
}

} // namespace

int main(int argc, char** argv) {
    const std::string bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    const std::string convert = bin + "/ravenquay-convert";
    const std::string awkScript = RAVENQUAY_BENCH_DIR "/adif.awk";
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir dir;
    qint64 size1m = 0;
    qint64 size20k = 0;
    const std::string genlog = bin + "/ravenquay-genlog";
    const std::string log1m = writeLog(genlog, dir, "1m.cbr", "1000000", size1m);
    const std::string log20k = writeLog(genlog, dir, "20k.cbr", "20000", size20k);
    const std::string out = dir.filePath(QStringLiteral("out.adi")).toStdString();
    const std::string devNull = "/dev/null";

    // The other way: the 1M log's ADIF 3 file back to Cabrillo. The generated
    // log mixes modes under CQ-WW-CW, whose row allows CW only; a user's own
    // row of the same name (found through XDG_CONFIG_HOME) lets every mode
    // through, so that all million records are converted.
    const std::string adif1m = dir.filePath(QStringLiteral("1m.adi")).toStdString();
    if (!run({convert, "--quiet", "--adif3", "-o", adif1m, log1m}, devNull).ok)
        std::fprintf(stderr, "cannot write %s\n", adif1m.c_str());
    const qint64 sizeAdif1m = QFileInfo(QString::fromStdString(adif1m)).size();
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Ravenquay"));
    QFile row(config + QStringLiteral("/Ravenquay/CONTESTS.txt"));
    if (!row.open(QIODevice::WriteOnly) ||
        row.write("CQ-WW-CW : CQ-WW-CW : rst cqz : rst cqz\n") < 0)
        std::fprintf(stderr, "cannot write the contest row\n");
    row.close();
    // The score beside the check: the same row (every QSO in the contest,
    // none outside a period), once scored and once with a user's scoring row
    // that scores nothing, for the check alone. The country file is the one
    // the converter finds.
    const QString unscored = dir.filePath(QStringLiteral("unscored"));
    QDir().mkpath(unscored + QStringLiteral("/Ravenquay"));
    QFile::copy(config + QStringLiteral("/Ravenquay/CONTESTS.txt"),
                unscored + QStringLiteral("/Ravenquay/CONTESTS.txt"));
    QFile none(unscored + QStringLiteral("/Ravenquay/SCORING.txt"));
    if (!none.open(QIODevice::WriteOnly) ||
        none.write("CQ-WW-CW : none : the check alone, for the bench\n") < 0)
        std::fprintf(stderr, "cannot write the scoring row\n");
    none.close();
    const std::string back = dir.filePath(QStringLiteral("back.log")).toStdString();
    // A general logger's logbook of the same QSOs for the merge to fill in:
    // the ADIF 3 file without the exchange, a digital QSO's mode given as
    // FT8. Made by sed, not in this process, for the same reason as the log.
    // About 33k of the million lines match no record, and rightly: the
    // generator puts phone 150 kHz up, so most 160 m phone QSOs lie between
    // 2001 and 2049 kHz, in no band, and neither side has a band to match.
    const std::string logbook1m = dir.filePath(QStringLiteral("logbook.adi")).toStdString();
    if (!run({"sed", "-E",
              "s/<(RST_SENT|RST_RCVD|STX|SRX|STX_STRING|SRX_STRING|MY_CQ_ZONE|CQZ|CONTEST_ID|"
              "QSLMSG):[0-9]+>[^<]*//g; s/<APP_RAVENQUAY_MODE:2:S>DG/<MODE:3>FT8/",
              adif1m},
             logbook1m)
             .ok)
        std::fprintf(stderr, "cannot write %s\n", logbook1m.c_str());
    const qint64 sizeLogbook1m = QFileInfo(QString::fromStdString(logbook1m)).size();

    std::vector<Case> cases = {
        {"ravenquay-convert -o FILE, 20k QSOs",
         {convert, "-o", out, log20k},
         devNull,
         out,
         size20k,
         rounds * 3,
         {}},
        {"ravenquay-convert -o FILE, 1M QSOs",
         {convert, "-o", out, log1m},
         devNull,
         out,
         size1m,
         rounds,
         {}},
        {"ravenquay-convert > FILE, 1M QSOs", {convert, log1m}, out, out, size1m, rounds, {}},
        {"ravenquay-convert --adif3 -o FILE, 1M QSOs (in the table)",
         {convert, "--adif3", "-o", out, log1m},
         devNull,
         out,
         size1m,
         rounds,
         {}},
        {"ravenquay-convert --cabrillo -o FILE, 1M records",
         {"env", "XDG_CONFIG_HOME=" + config.toStdString(), convert, "--cabrillo", "-o", back,
          adif1m},
         devNull,
         back,
         sizeAdif1m,
         rounds,
         {}},
        // The conversion alone: --quiet leaves out the check of what it wrote.
        {"ravenquay-convert --cabrillo --quiet, 1M records",
         {"env", "XDG_CONFIG_HOME=" + config.toStdString(), convert, "--cabrillo", "--quiet", "-o",
          back, adif1m},
         devNull,
         back,
         sizeAdif1m,
         rounds,
         {}},
        {"ravenquay-convert --check --quiet, 1M QSOs",
         {convert, "--check", "--quiet", log1m},
         devNull,
         "",
         size1m,
         rounds,
         {},
         true},
        {"ravenquay-convert --merge -o FILE, 1M QSOs into 1M records",
         {convert, "--quiet", "--merge", logbook1m, "-o", out, log1m},
         devNull,
         out,
         sizeLogbook1m,
         rounds,
         {}},
        {"ravenquay-convert --check --quiet, 1M QSOs in the contest",
         {"env", "XDG_CONFIG_HOME=" + unscored.toStdString(), convert, "--check", "--quiet", log1m},
         devNull,
         "",
         size1m,
         rounds,
         {},
         true},
        {"ravenquay-convert --check --quiet, 1M QSOs scored",
         {"env", "XDG_CONFIG_HOME=" + config.toStdString(), convert, "--check", "--quiet", log1m},
         devNull,
         "",
         size1m,
         rounds,
         {},
         true},
        {"awk -f adif.awk > FILE, 1M QSOs",
         {"awk", "-f", awkScript, log1m},
         out,
         out,
         size1m,
         std::max(1, rounds / 2),
         {}},
        {"cat > /dev/null, 1M QSOs", {"cat", log1m}, devNull, "", size1m, rounds, {}},
    };

    std::printf("%-40s %8s %10s %10s\n", "run", "round", "wall", "peak");
    const int maxRuns =
        std::max_element(cases.begin(), cases.end(), [](const Case& a, const Case& b) {
            return a.runs < b.runs;
        })->runs;
    for (int round = 0; round < maxRuns; ++round) {
        for (Case& c : cases) {
            if (round >= c.runs)
                continue;
            if (!c.removeBefore.empty())
                std::remove(c.removeBefore.c_str());
            const Sample s = run(c.args, c.stdoutPath, c.findings);
            c.samples.push_back(s);
            if (round == 0 && &c == &cases[3] && !holdsTableFields(out))
                std::fprintf(stderr, "the ADIF 3 output has no CQZ: CONTESTS.txt is not beside "
                                     "ravenquay-convert, the row measures no table\n");
            std::printf("%-40s %8d %8.3f s %7.1f MB%s\n", c.name.c_str(), round + 1, s.seconds,
                        s.peakKiB / 1024.0, s.ok ? "" : "  FAILED");
            std::fflush(stdout);
        }
    }

    batchRow(convert, dir, rounds);

    const Case& cabrillo = cases[4];
    const Case& check = cases[6];
    const Case& merge = cases[7];
    const Case& checkInContest = cases[8];
    const Case& scored = cases[9];
    const Case& awk = cases[10];
    const Case& toFile = cases[1];
    const Case& adif3 = cases[3];
    for (const Case& c : cases) {
        char detail[160];
        int n =
            std::snprintf(detail, sizeof detail, "peak %.1f MB = %.2fx the %.1f MB log",
                          c.peak() / 1024.0, c.peak() * 1024.0 / static_cast<double>(c.inputBytes),
                          static_cast<double>(c.inputBytes) / 1e6);
        if (&c != &awk && c.inputBytes == awk.inputBytes && c.median() > 0)
            std::snprintf(detail + n, sizeof detail - static_cast<size_t>(n),
                          ", awk takes %.1fx as long", awk.median() / c.median());
        if (&c == &adif3 && toFile.median() > 0)
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail),
                          ", %.2fx the default output's time", adif3.median() / toFile.median());
        if (&c == &check && toFile.median() > 0)
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail),
                          ", %.2fx the default output's time", check.median() / toFile.median());
        if (&c == &scored && checkInContest.median() > 0)
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail),
                          ", %.2fx the check alone", scored.median() / checkInContest.median());
        if (&c == &merge && adif3.median() > 0)
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail),
                          " (the logbook), %.2fx the --adif3 row's time",
                          merge.median() / adif3.median());
        if (&c == &cabrillo && adif3.median() > 0)
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail),
                          ", %.2fx the --adif3 row's time", cabrillo.median() / adif3.median());
        BenchSummary::add(c.name, BenchSummary::formatSeconds(c.median()), detail);
    }
    return 0;
}
