// BatchRunner: the logs handed out to the cores, each converted from a fresh state.
#include "BatchRunner.h"

#include "Failure.h"
#include "TextFileWriter.h"
#include "WorkPool.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

namespace ravenquay {

BatchRunner::BatchRunner(const ModeTable& modes, const ContestTable& contests,
                         AdifExport::Settings settings)
    : modes_(modes), contests_(contests), settings_(std::move(settings)) {
    // Overrides whatever the caller passed, for every conversion that run() starts.
    settings_.inBlocks = false;
}

// Returns true only if every log was converted and published. A failed log is reported and the
// rest go on.
bool BatchRunner::run(const std::vector<Job>& jobs, const Report& report, unsigned threads,
                      const Report& warn) const {
    if (threads == 0)
        threads = static_cast<unsigned>(WorkPool::processors());
    // No more threads than logs: 8 threads for 3 jobs become 3. The inner maximum keeps one thread
    // for an empty list.
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(jobs.size(), 1)));
    std::atomic<size_t> next{0};
    std::atomic<bool> allWell{true};
    std::mutex reporting;
    // Called from several threads; the lock lets one report through at a time, so the callback
    // needs no locking of its own against other reports.
    const auto fail = [&](const QString& subject, const QString& message) {
        allWell = false;
        const std::lock_guard lock(reporting);
        report(subject, message);
    };

    const auto work = [&] {
        // The mode table remembers its last answers: one copy per thread.
        const ModeTable modes(modes_.modelist());
        struct Pending {
            std::unique_ptr<TextFileWriter> file;
            QString output;
        };
        // Files this thread has finished but not yet published. Each thread has its own list, so
        // it needs no lock.
        std::vector<Pending> pending;
        // Syncs once for the whole group, then publishes its files one by one. The sync must come
        // first, so that no file is published before its data was flushed.
        const auto publish = [&] {
            if (pending.empty())
                return;
            QString reason;
            const bool synced = AtomicFile::syncFileSystem(
                QFileInfo(pending.front().output).absolutePath(), reason);
            // If the sync failed, none of the group is published and each output is reported with
            // the same reason. A failure to publish one file leaves the others unaffected.
            for (Pending& p : pending) {
                try {
                    if (!synced)
                        throw Failure(TextFileWriter::createFailureMessage(p.output, reason));
                    p.file->publish();
                } catch (const Failure& failure) {
                    fail(p.output, failure.message());
                }
            }
            pending.clear();
        };
        // The atomic increment hands each index to exactly one thread, so a thread held up by a
        // long log does not delay the others.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            AdifExport conversion(modes, contests_, settings_);
            // Runs before the output is created, so a log that fails here never gets a file.
            if (const auto problem = conversion.scan(job.log)) {
                fail(problem->subject, problem->message);
                continue;
            }
            try {
                auto file = std::make_unique<TextFileWriter>(job.output);
                if (const auto problem = conversion.writeTo(*file, job.output)) {
                    fail(problem->subject, problem->message);
                    continue;
                }
                file->finish();
                // Only a finished file joins the group. On the failure paths above it is destroyed
                // unpublished.
                pending.push_back({std::move(file), job.output});
                if (warn) {
                    // The same lock as for failures, held over the whole loop so that one log's
                    // warnings stay together.
                    const std::lock_guard lock(reporting);
                    for (const AdifExport::Warning& w : conversion.warnings())
                        warn(w.subject, w.message);
                }
            } catch (const Failure& failure) {
                fail(job.output, failure.message());
                continue;
            } catch (const std::bad_alloc&) {
                // One log too big for memory; the others may still fit.
                fail(job.log.name(), QStringLiteral("Out of memory"));
                continue;
            }
            if (pending.size() >= kGroupFiles)
                publish();
        }
        // Publishes the last, partly filled group; with nothing pending it returns at once.
        publish();
    };

    // One task a thread, each taking the next log when done with one and
    // publishing its own files.
    WorkPool(static_cast<int>(threads)).run(threads, [&work](size_t) { work(); });
    return allWell;
}

} // namespace ravenquay
