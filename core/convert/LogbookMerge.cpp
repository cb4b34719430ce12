// LogbookMerge: the merge driven from start to end: the logs converted beside the
// logbook's reading, the pairing, what each record gains, the report.
#include "LogbookMerge.h"

#include "BlockPipeline.h"
#include "MergeFields.h"
#include "MergeLineFields.h"
#include "MergeValues.h"
#include "WorkPool.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace ravenquay {

static_assert(LogbookMerge::kFieldCount == MergeFields::kCount);
static_assert(MergeFields::kCount <= 32, "a record's fields are a 32-bit mask");

namespace {

// Every handover of the decisions' pipeline wakes each of its threads: beyond
// this many, more threads slow the decisions down.
constexpr int kDecidingThreads = 8;

QString plural(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

} // namespace

// What a stretch of records found when compared with their lines.
struct LogbookMerge::Stretch {
    size_t index = 0;
    qsizetype added = 0;
    qsizetype differing = 0;
    std::vector<Message> shown; // the first kKeptDifferences
};

const std::array<QStringView, LogbookMerge::kFieldCount>& LogbookMerge::fieldNames() {
    return MergeFields::names();
}

LogbookMerge::LogbookMerge(const ModeTable& modes, const ContestTable& contests)
    : lines_(modes, contests) {}

LogbookMerge::~LogbookMerge() = default;

void LogbookMerge::addLog(const LineList& log, const QString& name) {
    lines_.addLog(log, name);
}

void LogbookMerge::addLog(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                          const ConversionState& header, const QString& name) {
    lines_.addLog(log, encoding, markLength, header, name);
}

void LogbookMerge::merge(QByteArrayView logbook, const QString& name, bool mapped) {
    logbook_ = logbook;
    logbookName_ = name;
    threads_ = logbook.size() + lines_.bytes() < kParallelBytes ? 1 : WorkPool::processors();
    const WorkPool pool(threads_);
    // The logbook is read while the logs are converted on every core.
    lines_.convert(pool, [&] { records_.read(logbook, mapped); });
    counts_.records = static_cast<qsizetype>(records_.entries().size());
    counts_.lines = static_cast<qsizetype>(lines_.entries().size());
    match(pool);
    decide(WorkPool(std::min(threads_, kDecidingThreads)));
    // The writing wants the insertions alone: what the records and lines
    // were matched and compared by goes.
    records_.dropEntries();
    lines_.dropEntries();
    writer_ =
        MergeWriter(logbook, mapped, records_.adx(),
                    {std::move(records_.places()), std::move(addMask_), std::move(matchedLine_)},
                    lines_, threads_);
}

// Pairs the lines with the records (MergePairing), then lists what found
// no pair.
void LogbookMerge::match(const WorkPool& pool) {
    const std::vector<MergeEntry>& lines = lines_.entries();
    const std::vector<MergeEntry>& records = records_.entries();
    const QByteArrayView lineTexts = lines_.texts();
    const QByteArrayView recordTexts = records_.texts();
    // The key is made here, not kept: 8 bytes less for every line and
    // record while the merge lasts.
    const auto entry = [](const MergeEntry& e, QByteArrayView texts) {
        return e.matchable() ? MergePairing::Entry{e.key(texts), e.seconds, true}
                             : MergePairing::Entry{};
    };
    const MergePairing::Sides sides{
        lines.size(), records.size(), [&](size_t i) { return entry(lines[i], lineTexts); },
        [&](size_t i) { return entry(records[i], recordTexts); },
        [&](qint32 line, qint32 record) {
            return lines[static_cast<size_t>(line)].same(
                lineTexts, records[static_cast<size_t>(record)], recordTexts);
        }};
    MergePairing pairing(sides, pool);
    counts_.matched = pairing.matched();
    matchedLine_ = std::move(pairing.matchedLine());
    listUnmatched(pairing.lineTaken());
}

void LogbookMerge::listUnmatched(const std::vector<char>& lineTaken) {
    // Lines without a record, by log; then the records without a line inside
    // a log's period.
    const std::vector<MergeLines::Span>& spans = lines_.spans();
    for (const MergeLines::Span& span : spans) {
        qsizetype missing = 0;
        QStringList examples;
        for (size_t i = span.first; i < span.end; ++i) {
            if (lineTaken[i])
                continue;
            ++missing;
            if (examples.size() < kExamples)
                examples.append(QStringLiteral("line %1 (%2)")
                                    .arg(lines_.number(i))
                                    .arg(lines_.entries()[i].describe(lines_.texts())));
        }
        if (missing > 0)
            unmatchedLines_.push_back(
                {span.name,
                 QStringLiteral("%1 without a record in the logbook: %2%3; a record matches with "
                                "the same call, band and mode within %4 minutes")
                     .arg(plural(missing, "QSO line", "QSO lines"), examples.join(u", "),
                          missing > examples.size() ? QStringLiteral(" ...") : QString())
                     .arg(kWindowSeconds / 60)});
    }
    unmatchedRecords_.assign(spans.size(), 0);
    recordExamples_.assign(spans.size(), {});
    const std::vector<MergeEntry>& records = records_.entries();
    for (size_t i = 0; i < records.size(); ++i) {
        const qint64 seconds = records[i].seconds;
        if (matchedLine_[i] >= 0 || seconds < 0)
            continue;
        for (size_t l = 0; l < spans.size(); ++l) {
            if (spans[l].to <= spans[l].from || seconds < spans[l].from || seconds >= spans[l].to)
                continue;
            ++unmatchedRecords_[l];
            if (recordExamples_[l].size() < kExamples)
                recordExamples_[l].append(records_.named(i));
            break;
        }
    }
}

// The line's fields record r lacks; a field it holds with another value
// stays, and is reported.
void LogbookMerge::decideRecord(size_t r, MergeLineFields& fields, Stretch& stretch) {
    std::array<QByteArrayView, kFieldCount> held{};
    quint32 holds = 0;
    MergeFields::forEach(records_.held(r), [&](MergeFields::Kept f) {
        held[static_cast<size_t>(f.field)] = f.value;
        holds |= 1u << f.field;
    });
    const auto line = static_cast<size_t>(matchedLine_[r]);
    if (const quint32 has = lines_.fieldMask(line);
        (has & MergeLineFields::kRepeats) == 0 && (has & holds) == 0) {
        // Nothing to compare: the line's fields go in, without being made
        // again.
        addMask_[r] = has;
        stretch.added += std::popcount(has);
        return;
    }
    quint32 add = 0;
    MergeFields::forEach(fields.of(line), [&](MergeFields::Kept f) {
        const quint32 bit = 1u << f.field;
        if (!(holds & bit)) {
            add |= bit;
            ++stretch.added;
            return;
        }
        const QString mine = QString::fromUtf8(held[static_cast<size_t>(f.field)]);
        const QString theirs = QString::fromUtf8(f.value);
        if (MergeValues::sameValue(mine, theirs))
            return;
        ++stretch.differing;
        if (static_cast<qsizetype>(stretch.shown.size()) >= kKeptDifferences)
            return;
        stretch.shown.push_back(
            {logbookName_,
             QStringLiteral("%1: %2 '%3' kept; the log has '%4'")
                 .arg(records_.named(r), MergeFields::names()[static_cast<size_t>(f.field)], mine,
                      theirs)});
    });
    // Each stretch writes only its own records' masks.
    addMask_[r] = add;
}

// For each matched record, the fields it gains, in stretches on a few cores,
// each line's fields made again from the line; the differences in the order
// of the records.
void LogbookMerge::decide(const WorkPool& pool) {
    constexpr size_t kRecordsAStretch = 8192;
    constexpr size_t kReleaseEvery = 4;
    const size_t records = matchedLine_.size();
    addMask_.assign(records, 0);
    size_t next = 0;
    qsizetype notShown = 0;
    MergeLineFields::Spares spares(lines_);
    BlockPipeline::run<Stretch>(
        pool,
        [&](Stretch& stretch, size_t) {
            stretch.index = next++;
            return stretch.index * kRecordsAStretch < records;
        },
        [&](Stretch& stretch) {
            std::unique_ptr<MergeLineFields> fields = spares.take();
            const size_t end = std::min(records, (stretch.index + 1) * kRecordsAStretch);
            for (size_t r = stretch.index * kRecordsAStretch; r < end; ++r)
                if (matchedLine_[r] >= 0)
                    decideRecord(r, *fields, stretch);
            spares.give(std::move(fields));
        },
        [&](Stretch& stretch) {
            counts_.added += stretch.added;
            counts_.differing += stretch.differing;
            for (Message& m : stretch.shown)
                if (static_cast<qsizetype>(differences_.size()) < kKeptDifferences)
                    differences_.push_back(std::move(m));
                else
                    ++notShown;
            notShown += stretch.differing - static_cast<qsizetype>(stretch.shown.size());
            // The logs' pages that finding the lines again brought in go
            // from time to time, wherever the lines lay.
            if (stretch.index % kReleaseEvery == kReleaseEvery - 1)
                lines_.releasePages();
            return true;
        });
    if (notShown > 0)
        differences_.push_back(
            {logbookName_, QStringLiteral("%1 more not shown")
                               .arg(plural(notShown, "difference", "differences"))});
}

std::vector<LogbookMerge::Message> LogbookMerge::messages() const {
    std::vector<Message> all = differences_;
    all.insert(all.end(), unmatchedLines_.begin(), unmatchedLines_.end());
    const std::vector<MergeLines::Span>& spans = lines_.spans();
    for (size_t l = 0; l < unmatchedRecords_.size(); ++l)
        if (unmatchedRecords_[l] > 0)
            all.push_back(
                {logbookName_,
                 QStringLiteral("%1 inside %2 without a QSO line in %3: %4%5")
                     .arg(plural(unmatchedRecords_[l], "record", "records"), spans[l].period,
                          spans[l].name, recordExamples_[l].join(u", "),
                          unmatchedRecords_[l] > recordExamples_[l].size() ? QStringLiteral(" ...")
                                                                           : QString())});
    all.push_back(
        {logbookName_, QStringLiteral("%1 of %2 matched; %3 added, %4 kept with another value")
                           .arg(counts_.matched)
                           .arg(plural(counts_.lines, "QSO line", "QSO lines"),
                                plural(counts_.added, "field", "fields"),
                                plural(counts_.differing, "field", "fields"))});
    return all;
}

bool LogbookMerge::write(const std::function<bool(QByteArrayView)>& write) const {
    return writer_.write(write);
}

std::vector<LogbookMerge::Insertion> LogbookMerge::insertions() const {
    return writer_.insertions();
}

QByteArray LogbookMerge::merged() const {
    QByteArray all;
    all.reserve(logbook_.size() + counts_.added * 24);
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

} // namespace ravenquay
