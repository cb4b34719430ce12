#include "CabrilloExport.h"

#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AsciiTransliterator.h"
#include "CabrilloConversion.h"
#include "Failure.h"
#include "HugePages.h"
#include "RecordPipeline.h"
#include "Text.h"
#include "Version.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <memory>

namespace ravenquay {

namespace {

using Field = CabrilloConversion::Field;

// Stands for the log's call in a line made before the log's call is known;
// nothing else in a line is outside printable ASCII.
constexpr char16_t kCallMark = u'\x01';
constexpr qsizetype kCallWidth = 13;

constexpr qint64 kNoTime = -1; // as CabrilloConversion::startOf has it

// yyyymmddhhmm as a count of minutes that keeps the order (not the calendar's
// count: every month takes 31 days), small enough to share a 64-bit number.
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
void sortMostlySorted(std::vector<quint64>& keys) {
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
    };
    struct Entry {
        qint64 when;
        qsizetype record;
        qsizetype offset;
        qint32 length;
        qint32 callAt; // where the log's call goes, -1 when the line has its own
        qint32 block;
        qint32 group;
    };
    struct GroupProblem {
        Problem problem;
        qsizetype group;
    };

    Collector(const ContestTable& contests, const Settings& settings, const Contest* wanted)
        : contests_(contests), settings_(settings), wanted_(wanted), from_(keyOf(settings.from)),
          to_(keyOf(settings.to)) {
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

    void record(std::span<const QStringView> values, qsizetype number, qint64 line) {
        const auto value = [values](Field f) { return values[static_cast<size_t>(f)]; };
        const qsizetype g = groupOf(value(Field::ContestId).trimmed());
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
        line_.truncate(0);
        if (!conversion.convert(values.first<CabrilloConversion::kFieldCount>(), number, line_,
                                problem_)) {
            if (++group.problems <= kMaxProblems)
                problems_.push_back({{problem_, number, line, false, Cause::Record}, g});
            return;
        }
        qint32 callAt = -1;
        if (conversion.usedGivenCall()) {
            callAt = static_cast<qint32>(line_.indexOf(kCallMark));
        } else if (group.call.isEmpty()) {
            group.call = conversion.sentCall().toString();
            group.callRecord = number;
        }
        // The line is printable ASCII (the call mark aside): a byte a unit.
        // Blocks that fill up stay where they are: nothing is copied twice.
        if (blocks_.empty() || blockUsed_ + line_.size() > blocks_.back().size()) {
            if (!blocks_.empty())
                blocks_.back().truncate(blockUsed_);
            constexpr qsizetype kBlock = qsizetype{8} << 20;
            blocks_.emplace_back();
            blocks_.back().resize(std::max(kBlock, line_.size()));
            HugePages::advise(blocks_.back().constData(), blocks_.back().size());
            blockUsed_ = 0;
        }
        const qsizetype offset = blockUsed_;
        char* out = blocks_.back().data() + offset;
        for (const QChar c : std::as_const(line_))
            *out++ = static_cast<char>(c.unicode());
        blockUsed_ += line_.size();
        if (entries_.empty() || entries_.back().size() == kEntryChunk) {
            entries_.emplace_back();
            entries_.back().reserve(kEntryChunk);
            HugePages::advise(entries_.back().data(), kEntryChunk * qsizetype{sizeof(Entry)});
        }
        entries_.back().push_back(
            {conversion.when(), number, offset, static_cast<qint32>(line_.size()), callAt,
             static_cast<qint32>(blocks_.size() - 1), static_cast<qint32>(g)});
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
        for (const std::vector<Entry>& chunk : entries_)
            for (const Entry& e : chunk)
                lines += chosen[static_cast<size_t>(e.group)];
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

        // In time order, equal times in the log's order: the records' order is
        // the entries' order, so a time and an entry's place make one number.
        std::vector<quint64> order;
        order.reserve(static_cast<size_t>(lines));
        // Fresh memory of a million lines: huge pages fault far less.
        HugePages::advise(order.data(), lines * qsizetype{sizeof(quint64)});
        quint64 place = 0;
        for (const std::vector<Entry>& chunk : entries_)
            for (const Entry& e : chunk) {
                if (chosen[static_cast<size_t>(e.group)])
                    order.push_back(static_cast<quint64>(minutesOf(e.when)) << kPlaceBits | place);
                ++place;
            }
        if (place >= (quint64{1} << kPlaceBits)) {
            // More entries than the number has room for: a log of this size is
            // no contest's, but it is still put in order, more slowly.
            std::vector<quint64> places(order.size());
            for (size_t i = 0, k = 0; i < order.size(); ++k)
                if (chosen[static_cast<size_t>(entryAt(k).group)])
                    places[i++] = k;
            std::stable_sort(places.begin(), places.end(), [this](quint64 a, quint64 b) {
                return entryAt(a).when < entryAt(b).when;
            });
            order = std::move(places);
        } else {
            sortMostlySorted(order);
            for (quint64& k : order)
                k &= (quint64{1} << kPlaceBits) - 1;
        }
        result.pieces.reserve(order.size());
        HugePages::advise(result.pieces.data(),
                          static_cast<qsizetype>(order.size() * sizeof(Piece)));
        for (const quint64 k : order) {
            const Entry& e = entryAt(k);
            result.pieces.push_back({e.block, e.length, e.offset, e.callAt});
        }
        entries_ = {};
        order = {};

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
        if (!blocks_.empty())
            blocks_.back().truncate(blockUsed_);
        result.blocks = std::move(blocks_);
        result.qsos = lines;
        return result;
    }

private:
    qsizetype groupOf(QStringView id) {
        if (id.isEmpty())
            return 0;
        if (lastGroup_ > 0 && id == lastId_)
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
        auto& c = conversions_[contest];
        if (!c) {
            const QString call = givenCall_.isEmpty() ? QString(QChar(kCallMark)) : givenCall_;
            c = std::make_unique<CabrilloConversion>(*contest, settings_.sent, call);
        }
        return *c;
    }

    const ContestTable& contests_;
    const Settings& settings_;
    const Contest* wanted_;
    QString givenCall_; // the settings' call, in ASCII, or empty
    qint64 from_;
    qint64 to_;
    std::vector<Group> groups_;
    QHash<QString, qsizetype> byKey_;
    QString lastId_;
    qsizetype lastGroup_ = 0;
    std::map<const Contest*, std::unique_ptr<CabrilloConversion>> conversions_;
    QString line_;
    QString problem_;
    std::vector<QByteArray> blocks_; // the lines, one after the other
    qsizetype blockUsed_ = 0;        // bytes of the last block in use
    static constexpr qsizetype kEntryChunk = 65536;
    static constexpr int kPlaceBits = 28;
    const Entry& entryAt(quint64 k) const {
        return entries_[static_cast<size_t>(k / kEntryChunk)][static_cast<size_t>(k % kEntryChunk)];
    }
    // Chunks of entries: a full one is never moved.
    std::vector<std::vector<Entry>> entries_;
    std::vector<GroupProblem> problems_;
};

bool CabrilloExport::Result::write(const std::function<bool(QByteArrayView)>& sink) const {
    if (!problems.empty())
        return true;
    if (!sink(head))
        return false;
    const QByteArray call = callsign.toLatin1();
    constexpr qsizetype kChunk = qsizetype{1} << 20;
    QByteArray chunk;
    chunk.reserve(kChunk + 256);
    for (const Piece& p : pieces) {
        const char* line = blocks[static_cast<size_t>(p.block)].constData() + p.offset;
        if (p.callAt < 0) {
            chunk.append(line, p.length);
        } else {
            // The mark and the blanks after it make the call's column.
            chunk.append(line, p.callAt);
            chunk.append(call);
            for (qsizetype i = call.size(); i < kCallWidth; ++i)
                chunk.append(' ');
            chunk.append(line + p.callAt + kCallWidth, p.length - p.callAt - kCallWidth);
        }
        chunk.append("\r\n");
        if (chunk.size() >= kChunk) {
            if (!sink(chunk))
                return false;
            chunk.truncate(0);
        }
    }
    chunk.append(tail);
    return sink(chunk);
}

QByteArray CabrilloExport::Result::text() const {
    QByteArray all;
    if (!problems.empty())
        return all;
    qsizetype size = head.size() + tail.size();
    for (const QByteArray& b : blocks)
        size += b.size();
    size += static_cast<qsizetype>(pieces.size()) * (2 + callsign.size() + kCallWidth);
    all.reserve(size);
    HugePages::advise(all.constData(), all.capacity());
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

CabrilloExport::CabrilloExport(const ContestTable& contests, Settings settings)
    : contests_(contests), settings_(std::move(settings)) {}

const Contest* CabrilloExport::contestNamed(const ContestTable& contests, QStringView name) {
    if (const Contest* c = contests.find(name))
        return c;
    const QString key = ContestTable::key(name);
    for (const Contest* c : contests.contests())
        if (!c->adifId.isEmpty() && ContestTable::key(c->adifId) == key)
            return c;
    return nullptr;
}

template <typename Read> CabrilloExport::Result CabrilloExport::run(Read read) const {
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
    Collector collector(contests_, settings_, wanted);
    const std::span<const QStringView> names = CabrilloConversion::fieldNames();
    try {
        // Records are converted on a thread of their own while the next are read.
        RecordPipeline pipeline(
            static_cast<qsizetype>(names.size()),
            [&collector](std::span<const QStringView> values, qsizetype number, qint64 line) {
                collector.record(values, number, line);
            });
        AdifRecordStream stream(names, pipeline);
        read(stream);
        pipeline.finish();
    } catch (const Failure& failure) {
        Result result;
        result.problems.push_back({failure.message()});
        return result;
    }
    return collector.finish();
}

CabrilloExport::Result CabrilloExport::fromBytes(QByteArrayView adif) const {
    return run(
        [&](AdifRecordStream& stream) { AdifReader::stream(adif, stream, settings_.markless); });
}

CabrilloExport::Result CabrilloExport::fromFile(const QString& path) const {
    return run([&](AdifRecordStream& stream) {
        AdifReader::streamFile(path, stream, settings_.markless);
    });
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
