// CheckRun: the log check's run over a log: the header's pass, then the
// lines in blocks through the rules of one line and the rules across lines.
#pragma once

#include "CheckBlock.h"
#include "CheckReport.h"
#include "ContestTable.h"
#include "HeaderCheck.h"
#include "HeaderValues.h"
#include "LogScorer.h"

#include <QStringView>

#include <functional>

namespace ravenquay {

class QsoLineCheck;
class QsoTimeCheck;
class RepeatCheck;
class SentValueCheck;

// One check of a log, read in passes: the first reads the header
// (HeaderCheck); the second hands the lines in blocks to the rules of one
// line (QsoLineCheck), on every core for a big log, and then in log order
// to the rules across lines (QsoTimeCheck, RepeatCheck, SentValueCheck).
class CheckRun {
public:
    using Lines = HeaderCheck::Lines;
    // A reader from the log's start; called once a pass.
    using Pass = std::function<Lines()>;

    // A log from this size on is checked on every core. The check of the
    // 1M-QSO log (81 MB) took 0.75 s on one thread; on two cores, with the
    // duplicates and two exchanges found in hash buckets, it takes 0.36 s and
    // 60 MB (medians of 9, interleaved with its default conversion's 0.50 s;
    // make bench: 0.78 times the conversion's time).
    static constexpr qint64 kParallelBytes = qint64{4} << 20;
    static constexpr qsizetype kBlockChars = qsizetype{1} << 18;

    // The findings for the log pass reads, of logBytes bytes; contest, when
    // not empty, the contest its QSO lines are checked against. A log whose
    // header lines after the QSO lines change how they are checked is
    // checked again with a whole first pass. Throws what the log's reader
    // throws.
    // With scorer, the log is scored on the way into score (LogScorer),
    // its lines counted beside the check's rules rather than read once more.
    static CheckReport check(const ContestTable& contests, const HeaderValues& header,
                             const Pass& pass, QStringView contest, qint64 logBytes,
                             const LogScorer* scorer = nullptr, LogScore* score = nullptr);

private:
    CheckRun(const ContestTable& contests, const HeaderValues& header, Pass pass,
             QStringView contest, HeaderCheck::Scan scan, qint64 logBytes, const LogScorer* scorer);

    // The first pass over the log: its header.
    void scan();
    // The second: the QSO lines and the header lines the first left; then
    // the findings.
    CheckReport run();
    // The score of the last run(), with a scorer.
    LogScore takeScore() { return std::move(scored_.score); }
    // Each line of block on its own; on any thread, beside other blocks.
    void look(CheckBlock& block, const QsoLineCheck& lines) const;
    // What the lines of block, in log order, say across lines.
    void take(const CheckBlock& block, QsoTimeCheck& times, RepeatCheck& repeats,
              SentValueCheck& sent);

    Pass pass_;
    HeaderCheck::Scan scan_;
    qint64 logBytes_;
    CheckReport report_;
    HeaderCheck header_; // adds to report_
    QString contest_;
    const LogScorer* scorer_;
    LogScorer::Begun scored_; // its count null without a scorer or a score
};

} // namespace ravenquay
