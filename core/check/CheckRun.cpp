// CheckRun: the passes of a log check, and the blocks of the second pass
// through the rules of one line (on every core) and across lines (in order).
#include "CheckRun.h"

#include "BlockPipeline.h"
#include "QsoLineCheck.h"
#include "QsoTimeCheck.h"
#include "RepeatCheck.h"
#include "SeenBands.h"
#include "SentValueCheck.h"
#include "Text.h"
#include "WorkPool.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ravenquay {

using namespace text::literals;

CheckReport CheckRun::check(const ContestTable& contests, const HeaderValues& header,
                            const Pass& pass, QStringView contest, qint64 logBytes,
                            const LogScorer* scorer, LogScore* score) {
    {
        CheckRun run(contests, header, pass, contest, HeaderCheck::Scan::ToFirstQso, logBytes,
                     scorer);
        run.scan();
        CheckReport report = run.run();
        if (!run.header_.lateHeader()) {
            if (score)
                *score = run.takeScore();
            return report;
        }
    }
    CheckRun run(contests, header, pass, contest, HeaderCheck::Scan::Whole, logBytes, scorer);
    run.scan();
    CheckReport report = run.run();
    if (score)
        *score = run.takeScore();
    return report;
}

CheckRun::CheckRun(const ContestTable& contests, const HeaderValues& header, Pass pass,
                   QStringView contest, HeaderCheck::Scan scan, qint64 logBytes,
                   const LogScorer* scorer)
    : pass_(std::move(pass)), scan_(scan), logBytes_(logBytes),
      header_(contests, header, contest.toString(), report_), contest_(contest.toString()),
      scorer_(scorer) {}

void CheckRun::scan() {
    header_.scan(pass_(), scan_);
    // The score reads the header its own way, once more: a few lines.
    if (scorer_)
        scored_ = scorer_->begin(pass_, contest_, logBytes_);
}

CheckReport CheckRun::run() {
    const QsoLineCheck lines(header_);
    SeenBands bands;
    QsoTimeCheck times(header_, report_);
    RepeatCheck repeats(logBytes_, bands, report_);
    SentValueCheck sent(header_, bands, report_);
    // A big log in blocks on every core: each line on its own beside the
    // others (look), the checks across lines in log order (take).
    const Lines next = pass_();
    qint64 number = 0;
    // Blocks go round: fresh memory for each would cost a page fault per
    // 4 KiB (the 1M-QSO log's check took three times as long, under load).
    std::vector<CheckBlock> spare;
    BlockPipeline::run<CheckBlock>(
        WorkPool(logBytes_ >= kParallelBytes ? WorkPool::processors() : 1),
        [&](CheckBlock& block, size_t /*i*/) {
            if (!spare.empty()) {
                block = std::move(spare.back());
                spare.pop_back();
            }
            // A small log takes no room for a big log's block.
            block.text.reserve(std::min<qint64>(kBlockChars, logBytes_) + 4096);
            block.firstLine = number + 1;
            QStringView line;
            while (block.text.size() < kBlockChars && next(line)) {
                block.text.append(line);
                block.ends.push_back(block.text.size());
                ++number;
            }
            return !block.ends.empty();
        },
        [this, &lines](CheckBlock& block) { look(block, lines); },
        [&](CheckBlock& block) {
            take(block, times, repeats, sent);
            // The score's lines go to a thread of their own: its work in log
            // order goes beside the check's, not after it.
            if (scored_.count) {
                scored_.count->takeLater(std::move(block.score), scored_.score);
                block.score = scored_.count->spareLines();
            }
            block.text.resize(0);
            block.ends.clear();
            block.facts.clear();
            block.values.clear();
            block.score.clear();
            block.report = CheckReport();
            spare.push_back(std::move(block));
            return true;
        });
    header_.reportMissing(number);
    repeats.finish(number);
    times.finish();
    if (scored_.count)
        scored_.count->finish(scored_.score);
    return std::move(report_);
}

void CheckRun::look(CheckBlock& block, const QsoLineCheck& lines) const {
    QsoTokenLayout layout;
    QsoLineCheck::YearWindows windows;
    const ScoreCount* count = scored_.count.get();
    ScoreCount::Scratch scratch;
    block.facts.reserve(block.ends.size());
    if (count)
        block.score.looks.reserve(block.ends.size());
    for (size_t i = 0; i < block.ends.size(); ++i) {
        const QStringView line = block.line(i);
        const qint64 number = block.firstLine + static_cast<qint64>(i);
        const QStringView tag = text::tagOf(line);
        if (text::equals(tag, u"QSO"_sv) && (header_.start() == 0 || number > header_.start())) {
            const size_t facts = block.facts.size();
            lines.check(line, number, layout, windows, block);
            // The score takes the line as the rules just laid it out and found it.
            if (count) {
                const bool same = lines.contest() == &count->contest();
                std::optional<ScoreCount::Known> known;
                if (same && block.facts.size() > facts && block.facts.back().qso) {
                    const QsoFacts& f = block.facts.back();
                    known = ScoreCount::Known{f.band.value_or(QStringView()), f.mode, f.minute,
                                              f.inPeriod};
                }
                count->look(line, tag, same ? &layout : nullptr, known ? &*known : nullptr, scratch,
                            block.score);
            }
        } else {
            if (number > header_.scanned())
                block.facts.push_back({.line = number, .at = static_cast<qint32>(i)});
            if (count && number > header_.start())
                count->look(line, tag, nullptr, nullptr, scratch, block.score);
        }
    }
}

void CheckRun::take(const CheckBlock& block, QsoTimeCheck& times, RepeatCheck& repeats,
                    SentValueCheck& sent) {
    report_.append(block.report);
    for (const QsoFacts& fact : block.facts) {
        if (!fact.qso) {
            const QStringView line = block.line(static_cast<size_t>(fact.at));
            header_.lateLine(line, text::tagOf(line), fact.line);
        }
    }
    times.take(block);
    // The repeats first: they number the bands of every QSO in the order
    // the log first has them, as the sent values then find them.
    repeats.take(block);
    sent.take(block);
}

} // namespace ravenquay
