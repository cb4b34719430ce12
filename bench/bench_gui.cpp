// The main window's commands on generated logs, offscreen: each command is
// timed from the menu or button until the panes are painted again.
#include "DialogSeam.h"
#include "LineView.h"
#include "LogGenerator.h"
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using ravenquay::TForm1;

// Answers every file dialog with a fixed path; a failure box ends the run.
class ScriptedDialogs final : public ravenquay::DialogSeam {
public:
    // Has to be set before the command that opens a file is triggered, since the dialog answers at
    // once with whatever is here.
    QString openPath;
    QString savePath;
    // Holds the text of the latest failure box. Nothing here clears it, so after one failure every
    // later benchmark that calls failed() is marked as skipped too.
    QString failure;

    QString openFileName(QWidget*, FileRequest&) override { return openPath; }
    QString saveFileName(QWidget*, FileRequest&) override { return savePath; }
    void errorBox(QWidget*, const QString&, const QString& text) override { failure = text; }
    void closeBox(QWidget*, const QString&, const QString& text) override { failure = text; }
    // Returns without showing the dialog, as there is nobody to close it and a modal loop would
    // hold up the run.
    void execModal(QDialog*) override {}
};

// One window for the whole run; the logs are written once.
struct Session {
    QTemporaryDir folder;
    // Declared before the form, which is given a reference to it, so that the form is destroyed
    // first.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    // The QSO count of the log now in the window, and below it the count the ADIF pane was
    // converted from; -1 means none. The benchmarks compare these with their own size to decide
    // what must be prepared.
    std::int64_t loaded = -1;
    std::int64_t converted = -1;

    Session() {
        form = std::make_unique<TForm1>(QCoreApplication::applicationDirPath(), dialogs);
        form->show();
        // Handles the events that showing the window has queued, so they do not fall into the
        // first timed command.
        QCoreApplication::processEvents();
    }

    // Returns the log of this size, writing it if it does not exist yet. The fixed seed makes it
    // the same in every run. A failed write aborts, since no benchmark could measure anything
    // sensible without its log.
    QString logPath(std::int64_t qsos) {
        const QString path = folder.filePath(QStringLiteral("log%1.cbr").arg(qsos));
        if (!QFile::exists(path)) {
            ravenquay::LogGenerator::Options options;
            options.qsos = qsos;
            options.seed = 1;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(ravenquay::LogGenerator::generate(options)) < 0)
                std::abort();
        }
        return path;
    }

    void load(std::int64_t qsos) {
        dialogs.openPath = logPath(qsos);
        form->LoadCabrillo1->trigger();
        // Paints at once instead of queueing an update, so the painting is inside the measured
        // time.
        form->repaint();
        loaded = qsos;
        // The ADIF pane no longer answers to the loaded log, so a conversion is needed before
        // anything relies on it.
        converted = -1;
    }
    void convert() {
        form->Button1->click();
        form->repaint();
        converted = loaded;
    }
    // Brings the window to a converted log of this size with as little work as possible. With
    // 20000 loaded and converted, a request for 1000000 loads the new log, which resets converted
    // to -1, and so converts as well; a second request does nothing.
    void ensureConverted(std::int64_t qsos) {
        if (loaded != qsos)
            load(qsos);
        if (converted != qsos)
            convert();
    }
    // Called after the timed loop, because the dialogs only record a failure and do not stop the
    // command that met it.
    bool failed(benchmark::State& state) {
        if (dialogs.failure.isEmpty())
            return false;
        state.SkipWithError(dialogs.failure.toStdString().c_str());
        return true;
    }
};

Session* session = nullptr;

void peakMemory(benchmark::State& state) {
#ifdef Q_OS_UNIX
    // On Linux ru_maxrss is in KiB, so 204800 is shown as 200. It is the highest value since the
    // process started and never falls, so a benchmark also shows the peak of those that ran before
    // it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
    (void)state;
#endif
}

// What the process holds once a command is over, as the system counts it:
// what the command freed and the C library kept is in it.
void residentMemory(benchmark::State& state) {
#ifdef Q_OS_LINUX
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return;
    // The second field is the number of resident pages: 25600 pages of 4096 bytes make 100 MB. The
    // size check covers a short or empty read, which leaves the counter out.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() > 1)
        state.counters["resident_MB"] = static_cast<double>(fields[1].toLongLong()) *
                                        static_cast<double>(sysconf(_SC_PAGESIZE)) /
                                        (1024.0 * 1024.0);
#else
    (void)state;
#endif
}

void LoadCabrillo(benchmark::State& state) {
    const std::int64_t qsos = state.range(0);
    // Writes the log now if it is missing, so that generating it is not timed as part of loading.
    session->logPath(qsos);
    for (auto _ : state)
        session->load(qsos);
    state.counters["lines"] = static_cast<double>(session->form->MCab->lines().size());
    session->failed(state);
    peakMemory(state);
}

void Converting(benchmark::State& state) {
    const std::int64_t qsos = state.range(0);
    // Only the loading is prepared here. Whether the log was converted before does not matter, as
    // each iteration converts it again.
    if (session->loaded != qsos)
        session->load(qsos);
    for (auto _ : state)
        session->convert();
    state.counters["records"] = static_cast<double>(session->form->MAdif->lines().size());
    session->failed(state);
    peakMemory(state);
}

void SaveAdif(benchmark::State& state) {
    const std::int64_t qsos = state.range(0);
    session->ensureConverted(qsos);
    session->dialogs.savePath = session->folder.filePath(QStringLiteral("out.adi"));
    for (auto _ : state)
        session->form->SaveADIF1->trigger();
    session->failed(state);
    peakMemory(state);
}

// The Cabrillo log merged into the ADIF logbook Save ADIF wrote of it: every
// QSO line matches.
void MergeIntoAdif(benchmark::State& state) {
    const std::int64_t qsos = state.range(0);
    const QString logbook = session->folder.filePath(QStringLiteral("logbook%1.adi").arg(qsos));
    // Written once for each size, by the window's own Save ADIF command and before the timed loop.
    // Later repetitions find the file and go straight to the merge.
    if (!QFile::exists(logbook)) {
        session->ensureConverted(qsos);
        session->dialogs.savePath = logbook;
        session->form->SaveADIF1->trigger();
    }
    if (session->loaded != qsos)
        session->load(qsos);
    // Must come after the loading above, which sets openPath to the Cabrillo log; otherwise the
    // merge would be handed that log as its logbook.
    session->dialogs.openPath = logbook;
    for (auto _ : state) {
        session->form->MergeIntoADIF1->trigger();
        session->form->repaint();
    }
    // Converting and the scroll steps start from a pane of their own.
    session->converted = -1;
    session->failed(state);
    peakMemory(state);
    residentMemory(state);
}

// One step: both panes jump to their last line (or back to the first) and are
// painted.
void ScrollStep(benchmark::State& state) {
    const std::int64_t qsos = state.range(0);
    session->ensureConverted(qsos);
    // The direction alternates, so with the 20 iterations registered below, ten steps go to the
    // end and ten back, and the panes finish at the top.
    bool toEnd = true;
    for (auto _ : state) {
        for (ravenquay::LineView* pane : {session->form->MCab, session->form->MAdif}) {
            if (toEnd)
                pane->scrollToBottom();
            else
                pane->scrollToTop();
            pane->viewport()->repaint();
        }
        toEnd = !toEnd;
    }
    peakMemory(state);
}

void registerAll() {
    const auto common = [](benchmark::internal::Benchmark* b, int repetitions) {
        // Wall time is what a user waits for, and it also counts work done on other threads. The
        // console shows only the aggregates of the repetitions.
        b->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(repetitions)
            ->DisplayAggregatesOnly(true);
    };
    // The small size is registered first, which keeps the peak memory of the large logs out of its
    // figures.
    for (const std::int64_t qsos : {20'000, 1'000'000}) {
        const int repetitions = qsos > 100'000 ? 5 : 10;
        // One iteration makes each repetition a single run of the command, instead of a number the
        // library picks.
        common(benchmark::RegisterBenchmark("LoadCabrillo", LoadCabrillo)->Arg(qsos)->Iterations(1),
               repetitions);
        common(benchmark::RegisterBenchmark("Converting", Converting)->Arg(qsos)->Iterations(1),
               repetitions);
        common(benchmark::RegisterBenchmark("SaveAdif", SaveAdif)->Arg(qsos)->Iterations(1),
               repetitions);
        common(
            benchmark::RegisterBenchmark("MergeIntoAdif", MergeIntoAdif)->Arg(qsos)->Iterations(1),
            repetitions);
        common(benchmark::RegisterBenchmark("ScrollStep", ScrollStep)->Arg(qsos)->Iterations(20),
               repetitions);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value from the environment is kept, so the run can be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Widgets need a living QApplication, so the session is created after it and, as a later
    // local, destroyed before it.
    Session s;
    session = &s;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    return 0;
}
