#include "CabrilloExport.h"

#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AsciiTransliterator.h"
#include "CabrilloConversion.h"
#include "Failure.h"
#include "HugePages.h"
#include "QsoLineWriter.h"
#include "Text.h"
#include "Version.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ravenquay {

namespace {

using Field = CabrilloConversion::Field;

// Stands for the log's call in a line made before the log's call is known;
// nothing else in a line is outside printable ASCII.
constexpr char16_t kCallMark = u'\x01';
constexpr qsizetype kCallWidth = 13;

constexpr qint64 kNoTime = -1; // as CabrilloConversion::startOf has it

// yyyymmddhhmm as a count of minutes that keeps the order (not the calendar's
// count: every month takes 31 days): below 2^33 for any year of four digits,
// small enough to share a 64-bit number with a line's place.
qint64 minutesOf(qint64 when) {
    const qint64 minute = when % 100;
    const qint64 hour = when / 100 % 100;
    const qint64 day = when / 10000 % 100;
    const qint64 month = when / 1000000 % 100;
    const qint64 year = when / 100000000;
    return (((year * 12 + month) * 31 + day) * 24 + hour) * 60 + minute;
}

// Sorts keys that a log mostly has in order already: its ascending runs are
// merged, which takes a few passes where a general sort takes twenty; keys in
// no order at all get the general sort.
template <class Keys> void sortMostlySorted(Keys& keys) {
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] < keys[i - 1]) {
            runs.push_back(i);
            constexpr size_t kMaxRuns = 256;
            if (runs.size() > kMaxRuns) {
                std::sort(keys.begin(), keys.end());
                return;
            }
        }
    }
    runs.push_back(keys.size());
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 2 < runs.size(); r += 2) {
            const auto at = [&keys](size_t i) {
                return keys.begin() + static_cast<std::ptrdiff_t>(i);
            };
            std::inplace_merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 2]));
            merged.push_back(runs[r + 2]);
        }
        if (runs.size() % 2 == 0) // an odd number of runs: the last one waits
            merged.push_back(runs.back());
        runs = std::move(merged);
    }
}

qint64 keyOf(const QDateTime& t) {
    if (!t.isValid())
        return kNoTime;
    const QDateTime utc = t.toUTC();
    const QDate d = utc.date();
    return ((qint64{d.year()} * 100 + d.month()) * 100 + d.day()) * 10000 +
           utc.time().hour() * 100 + utc.time().minute();
}

} // namespace

// Takes the records as the reader finds them: each record goes to the group of
// its CONTEST_ID and, where that group may be the one written, is converted
// right away; only its line is kept.
class CabrilloExport::Collector {
public:
    struct Group {
        QString spelling; // the first CONTEST_ID of this key, as written
        const Contest* contest = nullptr;
        qsizetype records = 0;
        bool convert = false;
        QString call; // the first converted record's own call
        qsizetype callRecord = 0;
        qsizetype problems = 0;
        qsizetype listed = 0; // the problems named
        qsizetype lines = 0;
    };
    struct GroupProblem {
        Problem problem;
        qsizetype group;
    };

    // later: the records come from a piece of the log after its first, whose
    // place in the log is known once the pieces before it are read.
    // lines: about how many lines this collector may make, and take from
    // the collectors of later pieces; room for them is made beforehand, but
    // only what they use is ever touched.
    Collector(const ContestTable& contests, const Settings& settings, const Contest* wanted,
              bool later, qsizetype lines)
        : contests_(contests), settings_(settings), wanted_(wanted), later_(later),
          from_(keyOf(settings.from)), to_(keyOf(settings.to)) {
        keys_.reserve(static_cast<size_t>(std::max<qsizetype>(lines, 0)));
        // The log's call as a Cabrillo log may hold it: printable ASCII.
        const QString call = settings.callsign.trimmed();
        givenCall_ = (AsciiTransliterator::isPrintableAscii(call)
                          ? call
                          : AsciiTransliterator().toAscii(call).trimmed())
                         .toUpper();
        // The group of records without CONTEST_ID.
        groups_.push_back({});
        groups_[0].contest = wanted;
        groups_[0].convert = wanted != nullptr;
    }

    // lineOf(): the record's first line in the file, counted only when a
    // problem names it.
    template <typename LineOf>
    void record(std::span<const QStringView> values, qsizetype number, const LineOf& lineOf) {
        const auto value = [values](Field f) { return values[static_cast<size_t>(f)]; };
        QStringView id = value(Field::ContestId);
        if (!id.isEmpty() && (id.front().isSpace() || id.back().isSpace()))
            id = id.trimmed();
        const qsizetype g = groupOf(id);
        Group& group = groups_[static_cast<size_t>(g)];
        ++group.records;
        if (!group.convert)
            return;
        if (from_ != kNoTime || to_ != kNoTime) {
            // A record without a real start is kept: the conversion names it.
            const qint64 start =
                CabrilloConversion::startOf(value(Field::QsoDate), value(Field::TimeOn));
            if (start != kNoTime &&
                ((from_ != kNoTime && start < from_) || (to_ != kNoTime && start > to_)))
                return;
        }
        CabrilloConversion& conversion = conversionFor(group.contest);
        if (!conversion.prepare(values.first<CabrilloConversion::kFieldCount>(), number,
                                problem_)) {
            ++group.problems;
            if (group.listed < kMaxProblems) {
                ++group.listed;
                // A later piece's message would give the record's number in
                // the piece: the record is kept to be named once its own is known.
                if (later_)
                    kept_.push_back({KeptRecord(values), number, lineOf(), g});
                else
                    problems_.push_back({{problem_, number, lineOf(), false, Cause::Record}, g});
            }
            return;
        }
        if (!conversion.usedGivenCall() && group.call.isEmpty()) {
            group.call = conversion.sentCall().toString();
            group.callRecord = number;
        }
        // The line is printable ASCII (the call mark aside), written as bytes
        // straight into its block with its line break, so that lines in
        // order are written as they lie. Blocks that fill up stay where they
        // are: nothing is copied twice.
        const qsizetype room = QsoLineWriter::room(conversion.qso()) + 2;
        if (blocks_.empty() || blocks_.back().size + room > blocks_.back().capacity) {
            constexpr qsizetype kBlock = qsizetype{8} << 20;
            const qsizetype capacity = std::max(kBlock, room);
            blocks_.push_back({HugePages::allocate(capacity), 0, capacity});
        }
        Block& block = blocks_.back();
        const qsizetype offset = block.size;
        char* const out = block.bytes.get() + offset;
        char* const end = QsoLineWriter::write(conversion.qso(), out);
        const qsizetype length = end - out;
        end[0] = '\r';
        end[1] = '\n';
        block.size += length + 2;
        qint32 callAt = -1;
        if (conversion.usedGivenCall()) {
            const void* mark = std::memchr(out, kCallMark, static_cast<size_t>(length));
            callAt = mark ? static_cast<qint32>(static_cast<const char*>(mark) - out) : -1;
        }
        if (entries_.empty() || entries_.back().size() == kEntryChunk) {
            if (entries_.size() == kMaxChunks)
                throw Failure(
                    QStringLiteral("more than %1 QSO lines").arg(kMaxChunks << kChunkBits));
            entries_.emplace_back();
            entries_.back().reserve(kEntryChunk);
        }
        ++group.lines;
        sorted_ = false;
        // In time order, equal times in the log's order: a time and a line's
        // place make one number.
        keys_.push_back(static_cast<quint64>(minutesOf(conversion.when())) << kPlaceBits |
                        placeOf(entries_.size() - 1, entries_.back().size()));
        entries_.back().push_back({static_cast<quint32>(offset), static_cast<qint32>(length),
                                   callAt, static_cast<qint32>(blocks_.size() - 1),
                                   static_cast<qint32>(g)});
    }

    // Puts the lines made so far in time order; the collectors of a log read
    // in pieces do so each on a thread of its own.
    void sortLines() {
        if (!sorted_)
            sortMostlySorted(keys_);
        sorted_ = true;
    }

    // Takes what a collector of the next piece of the log gathered, the
    // records and lines before that piece given.
    void absorb(Collector& other, qsizetype recordsBefore, qint64 linesBefore) {
        std::vector<qint32> to(other.groups_.size(), 0);
        for (size_t g = 1; g < other.groups_.size(); ++g) {
            const Group& from = other.groups_[g];
            const QString key = ContestTable::key(from.spelling);
            auto found = byKey_.constFind(key);
            if (found == byKey_.constEnd()) {
                Group group;
                group.spelling = from.spelling;
                group.contest = from.contest;
                group.convert = from.convert;
                groups_.push_back(std::move(group));
                found = byKey_.insert(key, static_cast<qsizetype>(groups_.size() - 1));
            }
            to[g] = static_cast<qint32>(*found);
        }
        for (size_t g = 0; g < other.groups_.size(); ++g) {
            const Group& from = other.groups_[g];
            Group& into = groups_[static_cast<size_t>(to[g])];
            into.records += from.records;
            into.problems += from.problems;
            into.lines += from.lines;
            if (into.call.isEmpty() && !from.call.isEmpty()) {
                into.call = from.call;
                into.callRecord = from.callRecord + recordsBefore;
            }
        }
        for (const Kept& k : other.kept_) {
            const qsizetype g = to[static_cast<size_t>(k.group)];
            Group& group = groups_[static_cast<size_t>(g)];
            if (group.listed >= kMaxProblems)
                continue;
            const auto values = k.record.values();
            const qsizetype number = k.number + recordsBefore;
            if (!conversionFor(group.contest).prepare(values, number, problem_)) {
                ++group.listed;
                problems_.push_back(
                    {{problem_, number, k.line + linesBefore, false, Cause::Record}, g});
            }
        }
        // The lines stay in their blocks; the entries follow those of this
        // collector, which keeps the log's order.
        const auto blockBase = static_cast<qint32>(blocks_.size());
        for (Block& b : other.blocks_)
            blocks_.push_back(std::move(b));
        other.blocks_.clear();
        if (entries_.size() + other.entries_.size() > kMaxChunks)
            throw Failure(QStringLiteral("more than %1 QSO lines").arg(kMaxChunks << kChunkBits));
        const quint64 placeBase = placeOf(entries_.size(), 0);
        for (PieceChunk& chunk : other.entries_) {
            for (Piece& e : chunk) {
                e.block += blockBase;
                e.group = to[static_cast<size_t>(e.group)];
            }
            entries_.push_back(std::move(chunk));
        }
        // Both in time order: the other's lines come after these.
        sortLines();
        other.sortLines();
        for (quint64& k : other.keys_)
            k += placeBase;
        // Merged from the back into room these keys have after them.
        const size_t mine = keys_.size();
        keys_.resize(mine + other.keys_.size());
        auto from = keys_.begin() + static_cast<std::ptrdiff_t>(mine);
        auto into = keys_.end();
        auto theirs = other.keys_.end();
        while (theirs != other.keys_.begin()) {
            if (from != keys_.begin() && *(from - 1) > *(theirs - 1))
                *--into = *--from;
            else
                *--into = *--theirs;
        }
        other.entries_ = {};
        other.keys_ = {};
        other.kept_ = {};
    }

    Result finish() {
        Result result;
        const auto fail = [&result](QString message, Cause cause = Cause::Log,
                                    QStringList contests = {}) {
            const bool usage = cause == Cause::NoContest || cause == Cause::SeveralContests;
            result.problems.push_back(
                {std::move(message), 0, 0, usage, cause, std::move(contests)});
            return std::move(result);
        };
        // The contests the records name, by key.
        std::map<QString, qsizetype> named;
        for (size_t g = 1; g < groups_.size(); ++g)
            named.emplace(ContestTable::key(groups_[g].spelling), static_cast<qsizetype>(g));
        const Contest* contest = wanted_;
        if (!contest) {
            if (named.size() > 1) {
                QStringList listed;
                for (const auto& [key, g] : named)
                    listed.append(QStringLiteral("%1 (%2)")
                                      .arg(groups_[static_cast<size_t>(g)].spelling)
                                      .arg(groups_[static_cast<size_t>(g)].records));
                return fail(QStringLiteral("the log holds several contests, choose one with "
                                           "--contest: %1")
                                .arg(listed.join(QStringLiteral(", "))),
                            Cause::SeveralContests, listed);
            }
            if (named.empty())
                return fail(QStringLiteral("no record names its contest: give --contest"),
                            Cause::NoContest);
            const Group& only = groups_[static_cast<size_t>(named.begin()->second)];
            contest = only.contest;
            if (!contest)
                return fail(
                    QStringLiteral("contest %1 is not in the contest table").arg(only.spelling));
        }
        result.contest = contest->names.front();
        // The records of that contest when any record names one, else all.
        std::vector<char> chosen(groups_.size(), 0);
        if (named.empty())
            chosen[0] = 1;
        for (size_t g = 1; g < groups_.size(); ++g)
            chosen[g] = groups_[g].convert && groups_[g].contest == contest;

        qsizetype problems = 0;
        for (size_t g = 0; g < groups_.size(); ++g)
            if (chosen[g])
                problems += groups_[g].problems;
        qsizetype lines = 0;
        for (size_t g = 0; g < groups_.size(); ++g)
            if (chosen[g])
                lines += groups_[g].lines;
        if (problems == 0 && lines == 0)
            return fail(QStringLiteral("no record of %1 to convert").arg(result.contest));

        // The station: the settings' call, else the first record's own.
        QString callsign = givenCall_;
        qsizetype first = -1;
        for (size_t g = 0; g < groups_.size() && callsign.isEmpty(); ++g)
            if (chosen[g] && !groups_[g].call.isEmpty() &&
                (first < 0 ||
                 groups_[g].callRecord < groups_[static_cast<size_t>(first)].callRecord))
                first = static_cast<qsizetype>(g);
        if (callsign.isEmpty() && first >= 0)
            callsign = groups_[static_cast<size_t>(first)].call;
        if (callsign.isEmpty() && problems == 0)
            return fail(QStringLiteral("no STATION_CALLSIGN or OPERATOR: give CALLSIGN in "
                                       "--header FILE"),
                        Cause::NoCallsign);
        result.callsign = callsign;

        if (problems > 0) {
            for (GroupProblem& p : problems_)
                if (chosen[static_cast<size_t>(p.group)])
                    result.problems.push_back(std::move(p.problem));
            std::sort(result.problems.begin(), result.problems.end(),
                      [](const Problem& a, const Problem& b) { return a.record < b.record; });
            const qsizetype listed = static_cast<qsizetype>(result.problems.size());
            if (problems > listed)
                result.problems.push_back(
                    {QStringLiteral("%1 more records cannot be converted").arg(problems - listed),
                     0, 0, false, Cause::Record});
            result.unconvertible = problems;
            return result;
        }

        sortLines();
        const quint64 placeMask = (quint64{1} << kPlaceBits) - 1;
        if (lines < static_cast<qsizetype>(keys_.size())) {
            // Lines of other contests' records are left out.
            std::erase_if(keys_, [&](quint64 k) {
                return !chosen[static_cast<size_t>(entryAt(k & placeMask).group)];
            });
        }
        for (quint64& k : keys_)
            k &= placeMask;
        result.order = std::move(keys_);
        result.chunks = std::move(entries_);

        QByteArray& out = result.head;
        const auto add = [&out](QStringView line) {
            out.append(line.toLatin1());
            out.append("\r\n");
        };
        add(u"START-OF-LOG: 3.0");
        add(QStringLiteral("CONTEST: %1")
                .arg(settings_.contestLine.isEmpty() ? result.contest : settings_.contestLine));
        add(QStringLiteral("CALLSIGN: %1").arg(callsign));
        for (const QString& line : settings_.headerLines)
            out.append(line.toUtf8()).append("\r\n");
        add(QStringLiteral("CREATED-BY: Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
        result.tail = QByteArrayLiteral("END-OF-LOG:\r\n");
        result.blocks = std::move(blocks_);
        result.qsos = lines;
        return result;
    }

private:
    qsizetype groupOf(QStringView id) {
        if (id.isEmpty())
            return 0;
        // Mostly the record before's: compared in place, without a call.
        if (lastGroup_ > 0 && id.size() == lastId_.size() &&
            text::sameUnits(id.utf16(), reinterpret_cast<const char16_t*>(lastId_.utf16()),
                            id.size()))
            return lastGroup_;
        const QString key = ContestTable::key(id);
        auto found = byKey_.constFind(key);
        if (found == byKey_.constEnd()) {
            Group group;
            group.spelling = id.toString();
            group.contest = contestNamed(contests_, id);
            group.convert = group.contest && (!wanted_ || group.contest == wanted_);
            groups_.push_back(std::move(group));
            found = byKey_.insert(key, static_cast<qsizetype>(groups_.size() - 1));
        }
        lastId_ = id.toString();
        lastGroup_ = *found;
        return lastGroup_;
    }

    CabrilloConversion& conversionFor(const Contest* contest) {
        if (contest == lastContest_ && lastConversion_)
            return *lastConversion_;
        lastContest_ = contest;
        auto& c = conversions_[contest];
        if (!c) {
            const QString call = givenCall_.isEmpty() ? QString(QChar(kCallMark)) : givenCall_;
            c = std::make_unique<CabrilloConversion>(*contest, settings_.sent, call);
        }
        lastConversion_ = c.get();
        return *c;
    }

    const ContestTable& contests_;
    const Settings& settings_;
    const Contest* wanted_;
    bool later_;
    QString givenCall_; // the settings' call, in ASCII, or empty
    qint64 from_;
    qint64 to_;
    std::vector<Group> groups_;
    QHash<QString, qsizetype> byKey_;
    QString lastId_;
    qsizetype lastGroup_ = 0;
    std::map<const Contest*, std::unique_ptr<CabrilloConversion>> conversions_;
    const Contest* lastContest_ = nullptr;
    CabrilloConversion* lastConversion_ = nullptr;
    QString problem_;
    std::vector<Block> blocks_; // the lines, one after the other
    // A line's place: its chunk's number and its own in the chunk.
    static constexpr int kPlaceBits = 31;
    static constexpr size_t kMaxChunks = size_t{1} << (kPlaceBits - kChunkBits);
    static quint64 placeOf(size_t chunk, size_t i) {
        return static_cast<quint64>(chunk) << kChunkBits | i;
    }
    const Piece& entryAt(quint64 k) const {
        return entries_[static_cast<size_t>(k >> kChunkBits)]
                       [static_cast<size_t>(k & (kEntryChunk - 1))];
    }
    // Chunks of pieces: a full one is never moved. Those of a later piece's
    // collector may be left part full.
    using PieceChunk = std::vector<Piece, HugePages::Allocator<Piece>>;
    std::vector<PieceChunk> entries_;
    // time << kPlaceBits | place, for each line
    std::vector<quint64, HugePages::Allocator<quint64>> keys_;
    bool sorted_ = false;
    std::vector<GroupProblem> problems_;
    // A record that cannot be converted, as a later piece's collector keeps it.
    class KeptRecord {
    public:
        explicit KeptRecord(std::span<const QStringView> values) {
            for (size_t i = 0; i < CabrilloConversion::kFieldCount; ++i) {
                const QStringView v = values[i];
                lengths_[i] = v.isNull() ? -1 : static_cast<qint32>(v.size());
                text_.append(v);
            }
        }
        std::array<QStringView, CabrilloConversion::kFieldCount> values() const {
            std::array<QStringView, CabrilloConversion::kFieldCount> out{};
            qsizetype at = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                if (lengths_[i] < 0)
                    continue;
                // An empty value is not a missing one: its view is not null.
                out[i] =
                    lengths_[i] > 0 ? QStringView(text_).sliced(at, lengths_[i]) : QStringView(u"");
                at += lengths_[i];
            }
            return out;
        }

    private:
        QString text_;
        std::array<qint32, CabrilloConversion::kFieldCount> lengths_{};
    };
    struct Kept {
        KeptRecord record;
        qsizetype number;
        qint64 line;
        qsizetype group;
    };
    std::vector<Kept> kept_;
};

namespace {

// A piece of the log for the sink: bytes in a chunk of its own, or a view of
// lines as they lie in their block.
struct Gathered {
    QByteArray chunk;
    QByteArrayView bytes;
};

} // namespace

// Hands the QSO lines in order to emit, a megabyte or so at a time: lines that
// follow one another in a block as one view when long, the others copied
// into chunks that take() gives. Stops at and returns the first false.
template <typename Take, typename Emit>
bool CabrilloExport::Result::gather(Take take, Emit emit) const {
    const QByteArray call = callsign.toLatin1();
    constexpr qsizetype kChunk = qsizetype{1} << 20;
    // Lines are copied straight into the chunk's room, its size set when it
    // is handed on: a line is too short for a call per copy.
    QByteArray chunk = take();
    qsizetype used = 0;
    const auto room = [&chunk, &used](qsizetype n) {
        if (used + n > chunk.capacity()) {
            chunk.resize(used);
            chunk.reserve(used + n);
        }
        return chunk.data() + used;
    };
    const auto handOn = [&]() {
        chunk.resize(used);
        used = 0;
        return emit(Gathered{std::exchange(chunk, take()), {}});
    };
    const char* run = nullptr;
    qsizetype runLength = 0;
    const auto flush = [&]() {
        if (runLength >= kChunk / 4) {
            if (used > 0 && !handOn())
                return false;
            if (!emit(Gathered{{}, QByteArrayView(run, runLength)}))
                return false;
        } else {
            std::memcpy(room(runLength), run, static_cast<size_t>(runLength));
            used += runLength;
            if (used >= kChunk && !handOn())
                return false;
        }
        runLength = 0;
        return true;
    };
    const auto pieceOf = [this](quint64 k) -> const Piece& {
        return chunks[static_cast<size_t>(k >> kChunkBits)]
                     [static_cast<size_t>(k & ((quint64{1} << kChunkBits) - 1))];
    };
    const auto lineOf = [this](const Piece& p) {
        return blocks[static_cast<size_t>(p.block)].bytes.get() + p.offset;
    };
    // Lines out of order lie anywhere in the blocks: the places of those a
    // little ahead, then the lines themselves, are asked for early, so that
    // their memory comes while others are copied.
    constexpr size_t kPlacesAhead = 16;
    constexpr size_t kLinesAhead = 8;
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPlacesAhead < n)
            __builtin_prefetch(&pieceOf(order[i + kPlacesAhead]));
        if (i + kLinesAhead < n) {
            const char* ahead = lineOf(pieceOf(order[i + kLinesAhead]));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const Piece& p = pieceOf(order[i]);
        const char* line = lineOf(p);
        const qsizetype length = p.length + 2;
        if (p.callAt < 0) {
            if (runLength > 0 && run + runLength == line) {
                runLength += length;
                continue;
            }
            if (runLength > 0 && !flush())
                return false;
            run = line;
            runLength = length;
            continue;
        }
        if (runLength > 0 && !flush())
            return false;
        // The mark and the blanks after it make the call's column.
        const qsizetype callWidth = std::max(call.size(), kCallWidth);
        char* out = room(length - kCallWidth + callWidth);
        std::memcpy(out, line, static_cast<size_t>(p.callAt));
        out += p.callAt;
        std::memcpy(out, call.constData(), static_cast<size_t>(call.size()));
        std::memset(out + call.size(), ' ', static_cast<size_t>(callWidth - call.size()));
        out += callWidth;
        const qsizetype after = length - p.callAt - kCallWidth;
        std::memcpy(out, line + p.callAt + kCallWidth, static_cast<size_t>(after));
        used += p.callAt + callWidth + after;
    }
    if (runLength > 0 && !flush())
        return false;
    chunk.resize(used);
    chunk.append(tail);
    return emit(Gathered{std::move(chunk), {}});
}

bool CabrilloExport::Result::write(const std::function<bool(QByteArrayView)>& sink) const {
    if (!problems.empty())
        return true;
    if (!sink(head))
        return false;
    constexpr qsizetype kChunkRoom = (qsizetype{1} << 20) + 512;
    const auto fresh = [] {
        QByteArray b;
        b.reserve(kChunkRoom);
        return b;
    };
    const auto sinkOf = [&sink](const Gathered& g) {
        return sink(g.chunk.isNull() ? g.bytes : QByteArrayView(g.chunk));
    };
    // A small log is gathered and written by turns.
    constexpr size_t kAtOnce = size_t{1} << 16;
    if (order.size() < kAtOnce) {
        QByteArray spare = fresh();
        return gather(
            [&spare] {
                QByteArray b = std::move(spare);
                b.truncate(0);
                return b;
            },
            [&](Gathered g) {
                const bool ok = sinkOf(g);
                if (!g.chunk.isNull())
                    spare = std::move(g.chunk);
                return ok;
            });
    }
    // A big one's chunks are gathered on a thread of their own while those
    // before them are written: copying lines takes about as long as the sink
    // takes to write them. A few chunks are ever in hand.
    constexpr size_t kInHand = 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Gathered> ready;
    std::vector<QByteArray> spare;
    size_t made = 0;
    bool stop = false;
    bool done = false;
    std::thread gathering([&] {
        const auto take = [&] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || !spare.empty() || made < kInHand; });
            if (!spare.empty()) {
                QByteArray b = std::move(spare.back());
                spare.pop_back();
                b.truncate(0);
                return b;
            }
            ++made;
            lock.unlock();
            return fresh();
        };
        const auto emit = [&](Gathered g) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || ready.size() < kInHand; });
                if (stop)
                    return false;
                ready.push_back(std::move(g));
            }
            changed.notify_all();
            return true;
        };
        gather(take, emit);
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
    });
    // Whatever the sink does, even throw, the gathering stops and is waited for.
    struct Stop {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        std::thread& thread;
        ~Stop() {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            thread.join();
        }
    } stopping{mutex, changed, stop, gathering};
    bool ok = true;
    for (;;) {
        Gathered g;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done || !ready.empty(); });
            if (ready.empty())
                break;
            g = std::move(ready.front());
            ready.pop_front();
        }
        changed.notify_all();
        ok = sinkOf(g);
        {
            const std::lock_guard lock(mutex);
            if (!g.chunk.isNull())
                spare.push_back(std::move(g.chunk));
            stop = !ok;
        }
        changed.notify_all();
        if (!ok)
            break;
    }
    return ok;
}

QByteArray CabrilloExport::Result::text() const {
    QByteArray all;
    if (!problems.empty())
        return all;
    qsizetype size = head.size() + tail.size();
    for (const Block& b : blocks)
        size += b.size;
    size += static_cast<qsizetype>(order.size()) * (callsign.size() + kCallWidth);
    all.reserve(size);
    HugePages::advise(all.constData(), all.capacity());
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

CabrilloExport::CabrilloExport(const ContestTable& contests, Settings settings)
    : contests_(contests), settings_(std::move(settings)),
      threads_(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U))),
      pieces_(2 * threads_) {}

const Contest* CabrilloExport::contestNamed(const ContestTable& contests, QStringView name) {
    if (const Contest* c = contests.find(name))
        return c;
    const QString key = ContestTable::key(name);
    for (const Contest* c : contests.contests())
        if (!c->adifId.isEmpty() && ContestTable::key(c->adifId) == key)
            return c;
    return nullptr;
}

template <typename Read>
std::optional<CabrilloExport::Result> CabrilloExport::run(Read read, qsizetype bytes) const {
    const Contest* wanted = nullptr;
    if (!settings_.contest.trimmed().isEmpty()) {
        wanted = contestNamed(contests_, settings_.contest.trimmed());
        if (!wanted) {
            Result result;
            result.problems.push_back({QStringLiteral("contest %1 is not in the contest table")
                                           .arg(settings_.contest.trimmed())});
            return result;
        }
    }
    // Big logs are read in pieces at once, a collector for each; the
    // collectors of the pieces after the first are then taken into the first.
    class Feed final : public AdifRecordStream::Consumer {
    public:
        explicit Feed(Collector& collector) : collector_(collector) {}
        // A piece's lines are put in order while other pieces are still read.
        void pieceRead() override { collector_.sortLines(); }
        void record(const AdifRecordStream& stream) override {
            collector_.record(stream.values(), stream.number(),
                              [&stream] { return stream.line(); });
        }

    private:
        Collector& collector_;
    };
    const size_t pieces = static_cast<size_t>(std::max(1, pieces_));
    std::vector<std::unique_ptr<Collector>> collectors;
    std::vector<std::unique_ptr<Feed>> feeds;
    std::vector<std::unique_ptr<AdifRecordStream>> streams;
    std::vector<AdifRecordStream*> reading;
    const std::span<const QStringView> names = CabrilloConversion::fieldNames();
    for (size_t i = 0; i < pieces; ++i) {
        // Records of fewer than 128 bytes are rare: room for that many lines.
        const qsizetype lines = (i == 0 ? bytes : bytes / static_cast<qsizetype>(pieces)) / 128;
        collectors.push_back(
            std::make_unique<Collector>(contests_, settings_, wanted, i > 0, lines));
        feeds.push_back(std::make_unique<Feed>(*collectors.back()));
        streams.push_back(std::make_unique<AdifRecordStream>(names, *feeds.back()));
        reading.push_back(streams.back().get());
    }
    std::vector<AdifReader::PieceStart> starts;
    try {
        std::optional<std::vector<AdifReader::PieceStart>> read_ =
            read(std::span<AdifRecordStream* const>(reading));
        if (!read_)
            return std::nullopt;
        starts = std::move(*read_);
    } catch (const Failure& failure) {
        Result result;
        result.problems.push_back({failure.message()});
        return result;
    }
    // Each piece's lines were put in order as the piece was read; a piece
    // that read on after that puts its own in order now.
    for (size_t i = 0; i < starts.size(); ++i)
        collectors[i]->sortLines();
    try {
        for (size_t i = 1; i < starts.size(); ++i)
            collectors[0]->absorb(*collectors[i], starts[i].records, starts[i].lines);
    } catch (const Failure& failure) {
        Result result;
        result.problems.push_back({failure.message()});
        return result;
    }
    return collectors[0]->finish();
}

CabrilloExport::Result CabrilloExport::fromBytes(QByteArrayView adif) const {
    return *run(
        [&](std::span<AdifRecordStream* const> streams) {
            return std::optional(AdifReader::streamPieces(adif, streams, minPieceBytes_, threads_,
                                                          settings_.markless));
        },
        adif.size());
}

CabrilloExport::Result CabrilloExport::fromFile(const QString& path) const {
    const auto bytes = static_cast<qsizetype>(QFileInfo(path).size());
    // A window at a time where the log allows, else mapped.
    if (std::optional<Result> inWindows = run(
            [&](std::span<AdifRecordStream* const> streams) {
                return AdifReader::streamFileInWindows(path, streams, minPieceBytes_, threads_,
                                                       settings_.markless, windows_);
            },
            bytes))
        return std::move(*inWindows);
    return *run(
        [&](std::span<AdifRecordStream* const> streams) {
            return std::optional(AdifReader::streamFilePieces(path, streams, minPieceBytes_,
                                                              threads_, settings_.markless));
        },
        bytes);
}

void CabrilloExport::setWindows(qsizetype window, qsizetype margin) {
    windows_ = {std::max<qsizetype>(1, window), std::max<qsizetype>(1, margin)};
}

void CabrilloExport::setPieces(int pieces, int threads, qsizetype minPieceBytes) {
    pieces_ = std::max(1, pieces);
    threads_ = std::max(1, threads);
    minPieceBytes_ = std::max<qsizetype>(1, minPieceBytes);
}

void CabrilloExport::readHeader(const LineList& lines, Settings& settings) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView tag = text::tagOf(line);
        const auto is = [tag](QStringView name) {
            return tag.compare(name, Qt::CaseInsensitive) == 0;
        };
        if (line.trimmed().isEmpty() || is(u"START-OF-LOG") || is(u"END-OF-LOG") ||
            is(u"CREATED-BY") || is(u"QSO") || is(u"X-QSO"))
            continue;
        if (is(u"CALLSIGN")) {
            if (settings.callsign.isEmpty())
                settings.callsign = text::valueOf(line).trimmed().toString();
        } else if (is(u"CONTEST")) {
            if (settings.contestLine.isEmpty())
                settings.contestLine = text::valueOf(line).trimmed().toString();
            if (settings.contest.isEmpty())
                settings.contest = settings.contestLine;
        } else {
            settings.headerLines.append(line.toString());
        }
    }
}

} // namespace ravenquay
