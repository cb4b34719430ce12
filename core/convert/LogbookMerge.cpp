#include "LogbookMerge.h"

#include "Adif3Conversion.h"
#include "AdifBands.h"
#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AdxRecordPlaces.h"
#include "BlockPipeline.h"
#include "BlockReader.h"
#include "ContestTable.h"
#include "ConversionState.h"
#include "Failure.h"
#include "LogSource.h"
#include "MappedPages.h"
#include "MergeFields.h"
#include "MergePairing.h"
#include "MergeValues.h"
#include "ModeTable.h"
#include "RavenquayFields.h"
#include "RecordLine.h"
#include "Text.h"
#include "TextFileReader.h"
#include "TextLineReader.h"
#include "WorkPool.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <span>
#include <utility>

namespace ravenquay {

using namespace text::literals;

static_assert(LogbookMerge::kFieldCount == MergeFields::kCount);
static_assert(MergeFields::kCount <= 32, "a record's fields are a 32-bit mask");

namespace {

// The fields a record is matched by, read before the exchange fields.
enum Wanted { kCall, kDate, kTime, kBand, kFreq, kMode, kMatchFields };

// A 64-bit mix of the words of a key.
constexpr quint64 mix(quint64 h, quint64 v) noexcept {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString plural(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
}

} // namespace

// A QSO line or a record as it is matched.
struct LogbookMerge::Qso {
    qint64 seconds = -1; // -1: no real date and time
    quint64 band = 0;    // MergeValues::packedBand(), 0: none
    qint32 call = 0;     // in the calls of its block, or of the records
    qint32 callSize = 0;
    qint32 block = 0;   // a line's block
    qint32 inBlock = 0; // a line's place among the block's QSO lines
    qint32 number = 0;  // a line's line in its log, a record's number
    qint8 group = -1;   // MergeValues::modeGroup()
    bool matchable() const noexcept {
        return seconds >= 0 && callSize > 0 && band != 0 && group >= 0;
    }
};

// The lines of a stretch of a log, converted on a thread of their own.
struct LogbookMerge::LineBlock {
    size_t log = 0;
    qsizetype from = 0; // lines [from, to) of the log's LineList
    qsizetype to = 0;
    QByteArray bytes;          // or whole lines of a log read in blocks
    bool endedText = false;    // a NUL in bytes ended the text
    std::vector<Qso> qsos;     // one for each line, numbered in the block from 1
    qsizetype qsoLines = 0;    // the QSO lines among them
    QString failure;           // why the line failureLine (in the block) fails
    qsizetype failureLine = 0; // 0: none
    QByteArray fields;
    std::vector<qsizetype> fieldEnds; // each QSO line's, in order
    QString calls;
    std::exception_ptr error;
};

struct LogbookMerge::Log {
    const LineList* lines = nullptr; // or, for a log read in blocks, its source
    const LogSource* source = nullptr;
    TextEncoding encoding;
    qsizetype markLength = 0;
    std::vector<LineBlock> blocks; // a log read in blocks: its blocks, in order
    std::exception_ptr failure;    // why it could not be read
    ConversionState state;
    QString name;
    QString contest;  // as the header names it
    size_t first = 0; // its lines in lines_
    size_t end = 0;
    // When a record without a line is worth naming: the contest's period, or
    // the log's own span when the table gives no days.
    qint64 from = 0; // seconds, end excluded
    qint64 to = 0;
    QString period; // how the messages name it
    qsizetype unmatchedRecords = 0;
    QStringList recordExamples;
};

// The key of a QSO: its call (in calls), its band and its mode group.
quint64 LogbookMerge::keyOf(const Qso& q, QStringView calls) noexcept {
    quint64 h = 0xCBF29CE484222325ull;
    const char16_t* c = calls.utf16() + q.call;
    for (qint32 i = 0; i < q.callSize; ++i)
        h = (h ^ c[i]) * 0x100000001B3ull;
    return mix(mix(h, q.band), static_cast<quint64>(q.group));
}

QStringView LogbookMerge::lineCall(const Qso& q) const noexcept {
    return QStringView(blocks_[static_cast<size_t>(q.block)].calls).sliced(q.call, q.callSize);
}

QByteArrayView LogbookMerge::lineFields(const Qso& q) const noexcept {
    const LineBlock& block = blocks_[static_cast<size_t>(q.block)];
    const auto k = static_cast<size_t>(q.inBlock);
    const qsizetype from = k == 0 ? 0 : block.fieldEnds[k - 1];
    return QByteArrayView(block.fields).sliced(from, block.fieldEnds[k] - from);
}

const std::array<QStringView, LogbookMerge::kFieldCount>& LogbookMerge::fieldNames() {
    return MergeFields::names();
}

LogbookMerge::LogbookMerge(const ModeTable& modes, const ContestTable& contests)
    : modes_(modes), contests_(contests) {
    recordFieldStart_.push_back(0);
}

LogbookMerge::~LogbookMerge() = default;

void LogbookMerge::addLog(const LineList& log, const QString& name) {
    Log entry;
    entry.lines = &log;
    for (qsizetype i = 0; i < log.size(); ++i)
        Adif3Conversion::scanHeaderLine(log.at(i), entry.state);
    // The station's header values are the same in every record and none of
    // the exchange: they are left out.
    entry.state.station = {};
    entry.name = name;
    entry.contest = entry.state.contestname.trimmed();
    logs_.push_back(std::move(entry));
}

void LogbookMerge::addLog(const LogSource& log, const TextEncoding& encoding, qsizetype markLength,
                          const ConversionState& header, const QString& name) {
    Log entry;
    entry.source = &log;
    entry.encoding = encoding;
    entry.markLength = markLength;
    entry.state = header;
    entry.state.station = {};
    entry.name = name;
    entry.contest = entry.state.contestname.trimmed();
    logs_.push_back(std::move(entry));
}

namespace {

// Calls f(line, number) for the lines [from, to) of lines, numbered from
// from + 1, or, when lines is null, for the lines of bytes in encoding,
// numbered from 1; f returns false to stop. Returns whether a NUL ended the
// text of bytes.
template <typename F>
bool forEachLine(const LineList* lines, qsizetype from, qsizetype to, const TextEncoding& encoding,
                 QByteArrayView bytes, F&& f) {
    if (lines) {
        for (qsizetype i = from; i < to; ++i)
            if (!f(lines->at(i), i + 1))
                break;
        return false;
    }
    TextLineReader reader(encoding, bytes);
    QStringView line;
    for (qsizetype number = 1; reader.next(line); ++number)
        if (!f(line, number))
            break;
    return reader.endedAtNul();
}

} // namespace

// Each line gets its Qso in block.qsos, numbered as forEachLine numbers it;
// the first line that fails ends the block, saying why.
void LogbookMerge::convertBlock(LineBlock& block) const {
    const Log& log = logs_[block.log];
    const ModeTable modes(modes_.modelist());
    Adif3Conversion conversion(log.state, modes, contests_, {}, QDateTime());
    RecordLine record;
    const auto convert = [&](QStringView line, qsizetype number) {
        Qso& qso = block.qsos.emplace_back();
        record.clear();
        try {
            conversion.convertLine(line, record);
        } catch (const Failure& failure) {
            block.failure = failure.message();
            block.failureLine = number;
            return false;
        }
        if (record.isEmpty())
            return true;
        QStringView call, date, time, band, mode, cabrilloMode;
        record.forEachField([&](QStringView tag, QStringView value) {
            if (const int k = MergeFields::index(tag); k >= 0)
                MergeFields::keep(block.fields, k, value);
            else if (text::equals(tag, u"CALL"_sv))
                call = value;
            else if (text::equals(tag, u"QSO_DATE"_sv))
                date = value;
            else if (text::equals(tag, u"TIME_ON"_sv))
                time = value;
            else if (text::equals(tag, u"BAND"_sv))
                band = value;
            else if (text::equals(tag, u"MODE"_sv))
                mode = value;
            else if (text::equals(tag, kModeField))
                cabrilloMode = value;
        });
        block.fieldEnds.push_back(block.fields.size());
        qso.inBlock = static_cast<qint32>(block.qsoLines);
        qso.number = static_cast<qint32>(number);
        qso.seconds = MergeValues::secondsOf(date, time);
        qso.band = MergeValues::packedBand(band);
        qso.group =
            static_cast<qint8>(MergeValues::modeGroup(mode.isEmpty() ? cabrilloMode : mode));
        qso.call = static_cast<qint32>(block.calls.size());
        for (const QChar c : call)
            block.calls.append(QChar(MergeValues::upper(c.unicode())));
        qso.callSize = static_cast<qint32>(block.calls.size() - qso.call);
        ++block.qsoLines;
        return true;
    };
    block.endedText =
        forEachLine(log.lines, block.from, block.to, log.encoding, block.bytes, convert);
    block.bytes = QByteArray();
}

namespace {

// Gathers the records of an ADI or ADX logbook as the merge wants them.
class RecordTaker final : public AdifRecordStream::Consumer {
public:
    std::function<void(const AdifRecordStream&)> take;
    void record(const AdifRecordStream& stream) override { take(stream); }
};

} // namespace

void LogbookMerge::readLogbook() {
    const QByteArrayView logbook = logbook_;
    const TextFileReader::Mark mark = TextFileReader::detectMark(logbook);
    if (mark.length == 2 || mark.length == 4)
        throw Failure(
            QStringLiteral("the logbook is in UTF-16: save it in UTF-8 to merge into it"));
    adx_ = AdifReader::isAdx(logbook);
    std::vector<AdxRecordPlaces::Place> adxPlaces;
    if (adx_)
        adxPlaces = AdxRecordPlaces::find(logbook);

    std::vector<QStringView> wanted = {u"CALL", u"QSO_DATE", u"TIME_ON", u"BAND", u"FREQ", u"MODE"};
    wanted.insert(wanted.end(), MergeFields::names().begin(), MergeFields::names().end());
    RecordTaker taker;
    taker.take = [&](const AdifRecordStream& stream) {
        Qso qso;
        qso.number = static_cast<qint32>(stream.number());
        qso.seconds = MergeValues::secondsOf(stream.value(kDate), stream.value(kTime));
        QStringView band = stream.value(kBand);
        if (text::trim(band).isEmpty())
            band = MergeValues::bandOfFrequency(stream.value(kFreq));
        qso.band = MergeValues::packedBand(band);
        qso.group = static_cast<qint8>(MergeValues::modeGroup(stream.value(kMode)));
        const QStringView call = text::trim(stream.value(kCall));
        // Calls are found by 32-bit offsets: no logbook of calls comes near.
        if (recordCalls_.size() + call.size() > std::numeric_limits<qint32>::max())
            throw Failure(QStringLiteral("record %1: the logbook's calls are too many to merge")
                              .arg(stream.number()));
        qso.call = static_cast<qint32>(recordCalls_.size());
        recordCalls_.resize(recordCalls_.size() + call.size());
        std::transform(call.begin(), call.end(), recordCalls_.begin() + qso.call,
                       [](QChar c) { return QChar(MergeValues::upper(c.unicode())); });
        qso.callSize = static_cast<qint32>(recordCalls_.size() - qso.call);
        records_.push_back(qso);
        for (qsizetype k = 0; k < static_cast<qsizetype>(MergeFields::names().size()); ++k)
            if (const QStringView v = stream.value(kMatchFields + k); !v.isNull())
                MergeFields::keep(recordFields_, static_cast<int>(k), v);
        recordFieldStart_.push_back(recordFields_.size());
        Place place;
        if (!adx_) {
            // Before <EOR>, after the blanks that stand there.
            place.at = mark.length + stream.recordEnd();
            constexpr quint32 kMaxBlanks = 16;
            while (place.at - place.blankBack > 0 && place.blankBack < kMaxBlanks &&
                   isBlank(logbook[place.at - place.blankBack - 1]))
                ++place.blankBack;
            place.blankSize = place.blankBack;
        }
        places_.push_back(place);
    };
    // Room for as many records as the logbook could hold: memory the records
    // never reach is never touched.
    const auto most = static_cast<size_t>(logbook.size() / 48 + 16);
    records_.reserve(most);
    places_.reserve(most);
    recordFieldStart_.reserve(most + 1);
    recordCalls_.reserve(logbook.size() / 8 + 16);
    AdifRecordStream stream(wanted, taker);
    if (mapped_)
        AdifReader::streamMapped(logbook, stream);
    else
        AdifReader::stream(logbook, stream);
    // Read again only when the merged logbook is written.
    if (mapped_)
        MappedPages::release(logbook, 0, logbook.size());
    if (adx_) {
        if (adxPlaces.size() != records_.size())
            throw Failure(QStringLiteral("the ADX file's records could not be placed"));
        for (size_t i = 0; i < places_.size(); ++i) {
            const AdxRecordPlaces::Place& p = adxPlaces[i];
            // Only a last field of gigabytes puts its blanks that far back.
            constexpr qsizetype kMost = std::numeric_limits<quint32>::max();
            if (p.at - p.blankFrom > kMost || p.blankTo - p.blankFrom > kMost)
                throw Failure(QStringLiteral("the ADX file's records could not be placed"));
            places_[i] = {p.at, static_cast<quint32>(p.at - p.blankFrom),
                          static_cast<quint32>(p.blankTo - p.blankFrom)};
        }
    }
}

// The logs held as lines, in stretches to convert on every core.
std::vector<LogbookMerge::LineBlock> LogbookMerge::lineListBlocks() const {
    constexpr qsizetype kBlockLines = 32768;
    std::vector<LineBlock> blocks;
    for (size_t l = 0; l < logs_.size(); ++l)
        if (const LineList* lines = logs_[l].lines)
            for (qsizetype from = 0; from < lines->size(); from += kBlockLines) {
                LineBlock& block = blocks.emplace_back();
                block.log = l;
                block.from = from;
                block.to = std::min(lines->size(), from + kBlockLines);
                block.qsos.reserve(static_cast<size_t>(block.to - from));
            }
    return blocks;
}

// Log l a block at a time, each converted beside the others and kept in
// order without its bytes, up to a line that fails or a NUL that ends the
// text: only the blocks on the way take the memory of their text.
void LogbookMerge::streamLog(size_t l) {
    Log& log = logs_[l];
    BlockReader reader(*log.source, log.markLength);
    BlockPipeline::run<LineBlock>(
        WorkPool(WorkPool::processors()),
        [&](LineBlock& block, size_t) {
            block.log = l;
            return reader.next(block.bytes);
        },
        [this](LineBlock& block) { convertBlock(block); },
        [&log](LineBlock& block) {
            log.blocks.push_back(std::move(block));
            return !log.blocks.back().endedText && log.blocks.back().failureLine == 0;
        });
}

// The blocks of every log, in order, into blocks_ and their lines into
// lines_, numbered in their log. Throws the first failure of a log, with the
// log and the line.
void LogbookMerge::gatherLines(std::vector<LineBlock>& fromLists) {
    size_t lines = 0;
    for (const LineBlock& block : fromLists)
        lines += block.qsos.size();
    for (const Log& log : logs_)
        for (const LineBlock& block : log.blocks)
            lines += block.qsos.size();
    lines_.reserve(lines);
    auto fromList = fromLists.begin();
    for (Log& log : logs_) {
        if (log.failure)
            std::rethrow_exception(log.failure);
        log.first = lines_.size();
        qsizetype linesBefore = 0;
        const auto gather = [&](LineBlock& block) {
            if (block.error)
                std::rethrow_exception(block.error);
            // A log held as lines has them numbered in the whole log already.
            const qsizetype offset = log.lines ? 0 : linesBefore;
            if (block.failureLine > 0)
                throw Failure(QStringLiteral("%1:%2: %3")
                                  .arg(log.name)
                                  .arg(offset + block.failureLine)
                                  .arg(block.failure));
            const auto index = static_cast<qint32>(blocks_.size());
            for (Qso& q : block.qsos) {
                q.block = index;
                if (q.number > 0)
                    q.number += static_cast<qint32>(offset);
                lines_.push_back(q);
            }
            linesBefore += static_cast<qsizetype>(block.qsos.size());
            block.qsos = {};
            blocks_.push_back(std::move(block));
        };
        for (LineBlock& block : log.blocks)
            gather(block);
        log.blocks = {};
        for (; fromList != fromLists.end() && &logs_[fromList->log] == &log; ++fromList)
            gather(*fromList);
        log.end = lines_.size();
    }
}

void LogbookMerge::merge(QByteArrayView logbook, const QString& name, bool mapped) {
    mapped_ = mapped;
    logbook_ = logbook;
    logbookName_ = name;
    // The logbook is read while the logs are converted on every core: those
    // held as lines in stretches, those read in blocks each in a pipeline.
    std::vector<LineBlock> fromLists = lineListBlocks();
    std::vector<size_t> streamed;
    for (size_t l = 0; l < logs_.size(); ++l)
        if (logs_[l].source)
            streamed.push_back(l);
    std::exception_ptr readFailure;
    const WorkPool pool(WorkPool::processors());
    pool.run(1 + streamed.size() + fromLists.size(), [&](size_t i) {
        try {
            if (i == 0)
                readLogbook();
            else if (i <= streamed.size())
                streamLog(streamed[i - 1]);
            else
                convertBlock(fromLists[i - 1 - streamed.size()]);
        } catch (...) {
            (i == 0                 ? readFailure
             : i <= streamed.size() ? logs_[streamed[i - 1]].failure
                                    : fromLists[i - 1 - streamed.size()].error) =
                std::current_exception();
        }
    });
    // A log's failure first: it is named before the logbook is.
    gatherLines(fromLists);
    if (readFailure)
        std::rethrow_exception(readFailure);

    for (Log& log : logs_)
        findPeriod(log);
    counts_.records = static_cast<qsizetype>(records_.size());
    for (const LineBlock& block : blocks_)
        counts_.lines += block.qsoLines;
    match(pool);
    decide();
    // The writing wants the insertions alone: what the records were matched
    // and compared by goes.
    records_ = {};
    recordFields_ = QByteArray();
    recordFieldStart_ = {};
    recordCalls_ = QString();
}

// The records worth naming lie in the contest's period, found from the
// log's first QSO; without days in the table, in the log's span.
void LogbookMerge::findPeriod(Log& log) const {
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (size_t i = log.first; i < log.end; ++i)
        if (lines_[i].seconds >= 0) {
            first = std::min(first, lines_[i].seconds);
            last = std::max(last, lines_[i].seconds);
        }
    if (first > last)
        return;
    const Contest* contest = contests_.find(log.state.contestname);
    const ContestPeriod::Window window = contest && contest->period.hasDays()
                                             ? contest->period.nearest(first / 60)
                                             : ContestPeriod::Window{};
    if (window.end > window.start) {
        log.from = window.start * 60;
        log.to = window.end * 60;
        log.period = QStringLiteral("the period of %1 (%2)")
                         .arg(log.contest, ContestPeriod::describe(window));
    } else {
        log.from = first - kWindowSeconds;
        log.to = last + 60 + kWindowSeconds;
        log.period = QStringLiteral("the log's span (%1)")
                         .arg(ContestPeriod::describe({first / 60, last / 60 + 1}));
    }
}

// Pairs the lines with the records (MergePairing), then lists what found
// no pair.
void LogbookMerge::match(const WorkPool& pool) {
    // The key is made here, not kept: 8 bytes less for every line and
    // record while the merge lasts.
    const auto entry = [](const Qso& q, QStringView calls) {
        return q.matchable() ? MergePairing::Entry{keyOf(q, calls), q.seconds, true}
                             : MergePairing::Entry{};
    };
    const MergePairing::Sides sides{
        lines_.size(), records_.size(),
        [&](size_t i) {
            const Qso& q = lines_[i];
            return entry(q, blocks_[static_cast<size_t>(q.block)].calls);
        },
        [&](size_t i) { return entry(records_[i], recordCalls_); },
        [this](qint32 line, qint32 record) {
            const Qso& l = lines_[static_cast<size_t>(line)];
            const Qso& r = records_[static_cast<size_t>(record)];
            return l.band == r.band && l.group == r.group && l.callSize == r.callSize &&
                   lineCall(l) == QStringView(recordCalls_).sliced(r.call, r.callSize);
        }};
    MergePairing pairing(sides, pool);
    counts_.matched = pairing.matched();
    matchedLine_ = std::move(pairing.matchedLine());
    listUnmatched(pairing.lineTaken());
}

void LogbookMerge::listUnmatched(const std::vector<char>& lineTaken) {
    // Lines without a record, by log; then the records without a line inside
    // a log's period.
    for (Log& log : logs_) {
        qsizetype missing = 0;
        QStringList examples;
        for (size_t i = log.first; i < log.end; ++i) {
            if (lineTaken[i] || lines_[i].number == 0)
                continue;
            ++missing;
            if (examples.size() < kExamples)
                examples.append(QStringLiteral("line %1 (%2)")
                                    .arg(lines_[i].number)
                                    .arg(describe(lines_[i], lineCall(lines_[i]))));
        }
        if (missing > 0)
            unmatchedLines_.push_back(
                {log.name,
                 QStringLiteral("%1 without a record in the logbook: %2%3; a record matches with "
                                "the same call, band and mode within %4 minutes")
                     .arg(plural(missing, "QSO line", "QSO lines"), examples.join(u", "),
                          missing > examples.size() ? QStringLiteral(" ...") : QString())
                     .arg(kWindowSeconds / 60)});
    }
    for (size_t i = 0; i < records_.size(); ++i) {
        if (matchedLine_[i] >= 0 || records_[i].seconds < 0)
            continue;
        for (Log& log : logs_) {
            if (log.to <= log.from || records_[i].seconds < log.from ||
                records_[i].seconds >= log.to)
                continue;
            ++log.unmatchedRecords;
            if (log.recordExamples.size() < kExamples)
                log.recordExamples.append(named(static_cast<qsizetype>(i)));
            break;
        }
    }
}

// "K1ABC 20250111 1806 20m CW", what is known of it.
QString LogbookMerge::describe(const Qso& q, QStringView call) const {
    QStringList parts{call.toString()};
    if (q.seconds >= 0)
        parts.append(MergeValues::dateAndTime(q.seconds));
    if (q.band != 0)
        parts.append(MergeValues::unpackedBand(q.band));
    constexpr const char* kGroups[] = {"CW", "phone", "FM", "RTTY", "digital"};
    if (q.group >= 0)
        parts.append(QLatin1StringView(kGroups[q.group]));
    return parts.join(u' ');
}

QString LogbookMerge::named(qsizetype record) const {
    const Qso& q = records_[static_cast<size_t>(record)];
    return QStringLiteral("record %1 (%2%3)")
        .arg(q.number)
        .arg(QStringView(recordCalls_).sliced(q.call, q.callSize),
             q.seconds >= 0 ? u' ' + MergeValues::dateAndTime(q.seconds) : QString());
}

// For each matched record, the line's fields it lacks; a field it holds with
// another value stays, and is reported.
void LogbookMerge::decide() {
    addMask_.assign(records_.size(), 0);
    qsizetype notShown = 0;
    for (size_t r = 0; r < records_.size(); ++r) {
        const qint32 line = matchedLine_[r];
        if (line < 0)
            continue;
        std::array<QByteArrayView, kFieldCount> held{};
        quint32 holds = 0;
        const QByteArrayView recordFields =
            QByteArrayView(recordFields_)
                .sliced(recordFieldStart_[r], recordFieldStart_[r + 1] - recordFieldStart_[r]);
        MergeFields::forEach(recordFields, [&](MergeFields::Kept f) {
            held[static_cast<size_t>(f.field)] = f.value;
            holds |= 1u << f.field;
        });
        const auto l = static_cast<size_t>(line);
        const QByteArrayView fromLine = lineFields(lines_[l]);
        quint32 add = 0;
        MergeFields::forEach(fromLine, [&](MergeFields::Kept f) {
            const quint32 bit = 1u << f.field;
            if (!(holds & bit)) {
                add |= bit;
                ++counts_.added;
                return;
            }
            const QString mine = QString::fromUtf8(held[static_cast<size_t>(f.field)]);
            const QString theirs = QString::fromUtf8(f.value);
            if (MergeValues::sameValue(mine, theirs))
                return;
            ++counts_.differing;
            if (static_cast<qsizetype>(differences_.size()) >= kKeptDifferences) {
                ++notShown;
                return;
            }
            differences_.push_back(
                {logbookName_,
                 QStringLiteral("%1: %2 '%3' kept; the log has '%4'")
                     .arg(named(static_cast<qsizetype>(r)),
                          MergeFields::names()[static_cast<size_t>(f.field)], mine, theirs)});
        });
        addMask_[r] = add;
    }
    if (notShown > 0)
        differences_.push_back(
            {logbookName_, QStringLiteral("%1 more not shown")
                               .arg(plural(notShown, "difference", "differences"))});
}

std::vector<LogbookMerge::Message> LogbookMerge::messages() const {
    std::vector<Message> all = differences_;
    all.insert(all.end(), unmatchedLines_.begin(), unmatchedLines_.end());
    for (const Log& log : logs_)
        if (log.unmatchedRecords > 0)
            all.push_back(
                {logbookName_,
                 QStringLiteral("%1 inside %2 without a QSO line in %3: %4%5")
                     .arg(plural(log.unmatchedRecords, "record", "records"), log.period, log.name,
                          log.recordExamples.join(u", "),
                          log.unmatchedRecords > log.recordExamples.size() ? QStringLiteral(" ...")
                                                                           : QString())});
    all.push_back(
        {logbookName_, QStringLiteral("%1 of %2 matched; %3 added, %4 kept with another value")
                           .arg(counts_.matched)
                           .arg(plural(counts_.lines, "QSO line", "QSO lines"),
                                plural(counts_.added, "field", "fields"),
                                plural(counts_.differing, "field", "fields"))});
    return all;
}

// The fields record r gains, as they go into the logbook.
void LogbookMerge::appendInsertion(size_t r, QByteArray& out) const {
    const quint32 add = addMask_[r];
    const Place& place = places_[r];
    const QByteArrayView blank = logbook_.sliced(place.at - place.blankBack, place.blankSize);
    const QByteArrayView fields = lineFields(lines_[static_cast<size_t>(matchedLine_[r])]);
    const auto added = [add](const MergeFields::Kept& f) { return (add & (1u << f.field)) != 0; };
    const std::array<QByteArray, MergeFields::kCount>& names = MergeFields::namesLatin1();
    const auto nameOf = [&names](const MergeFields::Kept& f) {
        return QByteArrayView(names[static_cast<size_t>(f.field)]);
    };
    if (adx_) {
        // ADX: after the last field, each new one after the blanks it has.
        MergeFields::forEach(fields, [&](MergeFields::Kept f) {
            if (!added(f))
                return;
            qsizetype escaped = 0;
            for (const char c : f.value)
                escaped += c == '&' ? 4 : c == '<' || c == '>' ? 3 : 0;
            const QByteArrayView name = nameOf(f);
            char* o = MergeFields::grow(out, blank.size() + 2 * name.size() + 5 + f.value.size() +
                                                 escaped);
            o = MergeFields::put(o, blank);
            *o++ = '<';
            o = MergeFields::put(o, name);
            *o++ = '>';
            for (const char c : f.value)
                o = c == '&'   ? MergeFields::put(o, "&amp;")
                    : c == '<' ? MergeFields::put(o, "&lt;")
                    : c == '>' ? MergeFields::put(o, "&gt;")
                               : (*o = c, o + 1);
            o = MergeFields::put(o, "</");
            o = MergeFields::put(o, name);
            *o = '>';
        });
        return;
    }
    // ADI: before <EOR>, each new field followed by the blanks that stand
    // before it. Values are ASCII: the length counts bytes and characters
    // alike. The record's room is made in one go.
    char digits[24];
    char* const digitsEnd = digits + sizeof digits;
    const auto lengthOf = [digitsEnd](qsizetype n) {
        char* d = digitsEnd;
        do {
            *--d = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        return QByteArrayView(d, digitsEnd - d);
    };
    qsizetype size = 0;
    MergeFields::forEach(fields, [&](MergeFields::Kept f) {
        if (added(f))
            size += nameOf(f).size() + lengthOf(f.value.size()).size() + 3 + f.value.size() +
                    blank.size();
    });
    char* o = MergeFields::grow(out, size);
    MergeFields::forEach(fields, [&](MergeFields::Kept f) {
        if (!added(f))
            return;
        *o++ = '<';
        o = MergeFields::put(o, nameOf(f));
        *o++ = ':';
        o = MergeFields::put(o, lengthOf(f.value.size()));
        *o++ = '>';
        o = MergeFields::put(o, f.value);
        o = MergeFields::put(o, blank);
    });
}

std::vector<LogbookMerge::Insertion> LogbookMerge::insertions() const {
    std::vector<Insertion> all;
    for (size_t r = 0; r < addMask_.size(); ++r)
        if (addMask_[r] != 0) {
            Insertion i;
            i.at = places_[r].at;
            appendInsertion(r, i.bytes);
            all.push_back(std::move(i));
        }
    return all;
}

// The output goes in stretches of the logbook's records, made on every core
// and written in order as each is ready (BlockPipeline): a thread held up
// holds up the writing by one stretch, and only the stretches on the way
// take memory.
bool LogbookMerge::write(const std::function<bool(QByteArrayView)>& write) const {
    constexpr size_t kRecordsAStretch = 8192;
    const size_t records = addMask_.size();
    const size_t stretches = records / kRecordsAStretch + 1;
    // Stretch s runs from the place of its first record to that of the next
    // stretch's first: an insertion goes before the byte at its place.
    const auto boundary = [&](size_t s) -> qsizetype {
        if (s == 0)
            return 0;
        return s * kRecordsAStretch < records ? places_[s * kRecordsAStretch].at : logbook_.size();
    };
    struct Stretch {
        size_t index = 0;
        QByteArray bytes; // empty: the stretch gains nothing and goes out as it is
    };
    size_t next = 0;
    bool written = true;
    BlockPipeline::run<Stretch>(
        WorkPool(WorkPool::processors()),
        [&](Stretch& stretch, size_t) {
            stretch.index = next++;
            return stretch.index < stretches;
        },
        [&](Stretch& stretch) {
            const size_t s = stretch.index;
            QByteArray& out = stretch.bytes;
            qsizetype from = boundary(s);
            const qsizetype to = boundary(s + 1);
            const size_t end = std::min(records, (s + 1) * kRecordsAStretch);
            for (size_t r = s * kRecordsAStretch; r < end; ++r) {
                if (addMask_[r] == 0)
                    continue;
                if (out.isEmpty())
                    out.reserve(to - from + (to - from) / 2);
                out.append(logbook_.sliced(from, places_[r].at - from));
                from = places_[r].at;
                appendInsertion(r, out);
            }
            if (!out.isEmpty())
                out.append(logbook_.sliced(from, to - from));
        },
        [&](const Stretch& stretch) {
            const qsizetype from = boundary(stretch.index);
            const qsizetype to = boundary(stretch.index + 1);
            const QByteArrayView bytes =
                stretch.bytes.isEmpty() ? logbook_.sliced(from, to - from) : stretch.bytes;
            if (!bytes.isEmpty() && !write(bytes))
                return written = false;
            if (mapped_)
                MappedPages::release(logbook_, 0, to);
            return true;
        });
    return written;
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
