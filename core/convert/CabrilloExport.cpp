// CabrilloExport: the records read and converted, the contest and window applied, the log written.
#include "CabrilloExport.h"

#include "AdifReader.h"
#include "AdifRecordStream.h"
#include "AsciiTransliterator.h"
#include "CabrilloConversion.h"
#include "ContestChoice.h"
#include "Failure.h"
#include "QsoLineStore.h"
#include "QsoLineWriter.h"
#include "Text.h"
#include "Version.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace ravenquay {

namespace {

using Field = CabrilloConversion::Field;

constexpr qint64 kNoTime = -1; // as CabrilloConversion::startOf has it

// The records' groups, one a CONTEST_ID (by ContestTable::key), the first
// for the records without one; each knows the contest its records are of.
class RecordGroups {
public:
    struct Group {
        QString spelling; // the first CONTEST_ID of this key, as written
        const Contest* contest = nullptr;
        qsizetype records = 0;
        QString call; // the first converted record's own call
        qsizetype callRecord = 0;
        qsizetype problems = 0;
        qsizetype listed = 0; // the problems named
        qsizetype lines = 0;
        qsizetype warnings = 0; // records written as logged
        qsizetype warningsListed = 0;

        // Whether its records are converted as they come: those of a contest
        // of the table, the one asked for when one was.
        bool converts(const Contest* wanted) const noexcept {
            return contest && (!wanted || contest == wanted);
        }
    };

    RecordGroups(const ContestTable& contests, const Contest* wanted)
        : contests_(contests), wanted_(wanted) {
        // The group of records without CONTEST_ID.
        groups_.push_back({});
        groups_[0].contest = wanted;
    }

    Group& operator[](size_t g) { return groups_[g]; }
    const Group& operator[](size_t g) const { return groups_[g]; }
    size_t size() const noexcept { return groups_.size(); }

    // The group of a trimmed CONTEST_ID; 0 for an empty one.
    qsizetype groupOf(QStringView id) {
        if (id.isEmpty())
            return 0;
        // Mostly the record before's: compared in place, without a call.
        if (lastGroup_ > 0 && id.size() == lastId_.size() &&
            text::sameUnits(id.utf16(), reinterpret_cast<const char16_t*>(lastId_.utf16()),
                            id.size()))
            return lastGroup_;
        lastId_ = id.toString();
        lastGroup_ = groupOfKey(ContestTable::key(id), lastId_);
        return lastGroup_;
    }

private:
    // The group of key, made with spelling when there is none yet.
    qsizetype groupOfKey(const QString& key, const QString& spelling) {
        auto found = byKey_.constFind(key);
        if (found == byKey_.constEnd()) {
            Group group;
            group.spelling = spelling;
            group.contest = contestNamed(key, spelling);
            groups_.push_back(std::move(group));
            found = byKey_.insert(key, static_cast<qsizetype>(groups_.size() - 1));
        }
        return *found;
    }

    // The table's contest of a CONTEST_ID, else the one asked for when it is
    // outside the table and of the same key, else one outside the table.
    const Contest* contestNamed(const QString& key, const QString& spelling) {
        if (const Contest* c = ContestChoice::named(contests_, spelling))
            return c;
        if (wanted_ && wanted_->outsideTable() && ContestTable::key(wanted_->names.front()) == key)
            return wanted_;
        return &outside_.emplace_back(ContestTable::outside(spelling));
    }

    const ContestTable& contests_;
    const Contest* wanted_;
    std::vector<Group> groups_;
    QHash<QString, qsizetype> byKey_;
    QString lastId_;
    qsizetype lastGroup_ = 0;
    // The contests outside the table its records name; a deque keeps them in place.
    std::deque<Contest> outside_;
};

} // namespace

// Takes the records as the reader finds them: each record goes to the group of
// its CONTEST_ID and, where that group's records are converted, is converted
// right away; only its line is kept.
class CabrilloExport::Collector {
public:
    // lines: about how many lines this collector may make.
    Collector(const ContestTable& contests, const Settings& settings, const Contest* wanted,
              qsizetype lines)
        : contests_(contests), settings_(settings), wanted_(wanted), groups_(contests, wanted),
          from_(CabrilloConversion::timeKey(settings.from)),
          to_(CabrilloConversion::timeKey(settings.to)) {
        lines_.reserve(lines);
        // The log's call as a Cabrillo log may hold it: printable ASCII.
        const QString call = settings.callsign.trimmed();
        givenCall_ = (AsciiTransliterator::isPrintableAscii(call)
                          ? call
                          : AsciiTransliterator().toAscii(call).trimmed())
                         .toUpper();
    }

    // lineOf(): the record's first line in the file, counted only when a
    // problem names it.
    template <typename LineOf>
    void record(std::span<const QStringView> values, qsizetype number, const LineOf& lineOf) {
        const auto value = [values](Field f) { return values[static_cast<size_t>(f)]; };
        QStringView id = value(Field::ContestId);
        if (!id.isEmpty() && (id.front().isSpace() || id.back().isSpace()))
            id = id.trimmed();
        const qsizetype g = groups_.groupOf(id);
        RecordGroups::Group& group = groups_[static_cast<size_t>(g)];
        ++group.records;
        if (!group.converts(wanted_) || !inWindow(value(Field::QsoDate), value(Field::TimeOn)))
            return;
        CabrilloConversion& conversion = conversionFor(group.contest);
        if (!conversion.prepare(values.first<CabrilloConversion::kFieldCount>(), number,
                                problem_)) {
            ++group.problems;
            if (group.listed < kMaxProblems) {
                ++group.listed;
                problems_.push_back({{problem_, number, lineOf(), Cause::Record}, g});
            }
            return;
        }
        if (!conversion.warnings().isEmpty()) {
            ++group.warnings;
            if (group.warningsListed < kMaxProblems) {
                ++group.warningsListed;
                warnings_.push_back(
                    {number, lineOf(), conversion.named(), conversion.warnings().join(u"; "), g});
            }
        }
        if (!conversion.usedGivenCall() && group.call.isEmpty()) {
            group.call = conversion.sentCall().toString();
            group.callRecord = number;
        }
        // The line is printable ASCII (the call mark aside), written as bytes
        // straight into the store.
        char* const out = lines_.room(QsoLineWriter::room(conversion.qso()));
        char* const end = QsoLineWriter::write(conversion.qso(), out);
        lines_.add(end - out, conversion.when(), static_cast<qint32>(g),
                   conversion.usedGivenCall());
        ++group.lines;
    }

    // A tag that is no ADIF field's, passed by: said once for the log.
    void strayTag(qint64 line, const QString& tag) {
        if (strays_++ == 0)
            strayTag_ = tag;
        if (strayLines_.size() < 5)
            strayLines_.push_back(line);
    }

    Result finish() {
        Result result;
        const auto fail = [&result](QString message, Cause cause, QStringList contests = {}) {
            result.problems.push_back({std::move(message), 0, 0, cause, std::move(contests)});
            return std::move(result);
        };
        std::vector<ContestChoice::Named> named;
        for (size_t g = 1; g < groups_.size(); ++g)
            named.push_back({groups_[g].spelling, groups_[g].contest, groups_[g].records});
        const ContestChoice choice(wanted_, named);
        switch (choice.outcome()) {
        case ContestChoice::Outcome::Chosen:
            break;
        case ContestChoice::Outcome::NoContest:
            return fail(choice.message(), Cause::NoContest);
        case ContestChoice::Outcome::SeveralContests:
            return fail(choice.message(), Cause::SeveralContests, choice.contests());
        case ContestChoice::Outcome::Unknown:
            return fail(choice.message(), Cause::Log);
        }
        result.contest = choice.contest()->names.front();
        if (choice.contest()->outsideTable())
            result.warnings.push_back(
                {contests_.notInTable(result.contest, u"each side is written from "
                                                      u"STX_STRING/SRX_STRING as logged"),
                 0, 0, Cause::Log});
        std::vector<char> chosen(groups_.size(), 0);
        qsizetype problems = 0;
        qsizetype lines = 0;
        qsizetype warnings = 0;
        for (size_t g = 0; g < groups_.size(); ++g) {
            chosen[g] = groups_[g].converts(wanted_) && choice.takes(groups_[g].contest, g == 0);
            if (chosen[g]) {
                problems += groups_[g].problems;
                lines += groups_[g].lines;
                warnings += groups_[g].warnings;
            }
        }
        if (strays_ > 0)
            result.warnings.push_back({strayWarning(), 0, strayLines_.front(), Cause::Log});
        listWarnings(result, chosen, warnings);
        if (problems == 0 && lines == 0) {
            // The contest asked for is none the records name: say which they name.
            QStringList others;
            for (size_t g = 1; g < groups_.size(); ++g)
                if (groups_[g].records > 0 && groups_[g].contest != wanted_)
                    others.append(
                        QStringLiteral("%1 (%2)").arg(groups_[g].spelling).arg(groups_[g].records));
            if (!wanted_ || others.isEmpty())
                return fail(QStringLiteral("no record of %1 to convert").arg(result.contest),
                            Cause::Log);
            return fail(QStringLiteral("no record of %1 to convert: the records name %2")
                            .arg(result.contest, others.join(QStringLiteral(", "))),
                        Cause::NoRecordOfContest, others);
        }
        result.callsign = logCall(chosen);
        if (result.callsign.isEmpty() && problems == 0)
            return fail(QStringLiteral("no STATION_CALLSIGN or OPERATOR: give CALLSIGN in "
                                       "--header FILE"),
                        Cause::NoCallsign);
        if (problems > 0)
            return listProblems(std::move(result), chosen, problems);

        if (lines < lines_.size())
            // Lines of other contests' records are left out.
            lines_.keepGroups([&chosen](qint32 g) { return chosen[static_cast<size_t>(g)] != 0; });
        lines_.sort();
        result.head_ = head(result);
        result.tail_ = QByteArrayLiteral("END-OF-LOG:\r\n");
        result.lines_ = std::make_shared<const QsoLineStore>(std::move(lines_));
        result.qsos = lines;
        return result;
    }

private:
    struct GroupProblem {
        Problem problem;
        qsizetype group;
    };
    struct Warning {
        qsizetype number;
        qint64 line;
        QString named;
        QString text;
        qsizetype group;
    };

    // Whether a record of that QSO_DATE and TIME_ON is inside the UTC window.
    // A record without a real start is kept: the conversion names it.
    bool inWindow(QStringView date, QStringView time) const {
        if (from_ == kNoTime && to_ == kNoTime)
            return true;
        const qint64 start = CabrilloConversion::startOf(date, time);
        return start == kNoTime ||
               !((from_ != kNoTime && start < from_) || (to_ != kNoTime && start > to_));
    }

    CabrilloConversion& conversionFor(const Contest* contest) {
        if (contest == lastContest_ && lastConversion_)
            return *lastConversion_;
        lastContest_ = contest;
        auto& c = conversions_[contest];
        if (!c) {
            const QString call =
                givenCall_.isEmpty() ? QString(QLatin1Char(QsoLineStore::kCallMark)) : givenCall_;
            c = std::make_unique<CabrilloConversion>(*contest, settings_.sent, call);
        }
        lastConversion_ = c.get();
        return *c;
    }

    QString strayWarning() const {
        // At its line, as the caller gives it.
        QString text =
            QStringLiteral("%1 is no ADIF tag: passed by, its record kept").arg(strayTag_);
        if (strays_ > 1) {
            QStringList lines;
            for (const qint64 line : strayLines_)
                lines.append(QString::number(line));
            text += QStringLiteral(" (%1 such tags, lines %2%3)")
                        .arg(strays_)
                        .arg(lines.join(QStringLiteral(", ")))
                        .arg(strays_ > static_cast<qsizetype>(strayLines_.size())
                                 ? QStringLiteral(" ...")
                                 : QString());
        }
        return text;
    }

    void listWarnings(Result& result, const std::vector<char>& chosen, qsizetype count) const {
        std::vector<const Warning*> listed;
        for (const Warning& w : warnings_)
            if (chosen[static_cast<size_t>(w.group)])
                listed.push_back(&w);
        std::stable_sort(listed.begin(), listed.end(),
                         [](const Warning* a, const Warning* b) { return a->number < b->number; });
        if (listed.size() > static_cast<size_t>(kMaxProblems))
            listed.resize(static_cast<size_t>(kMaxProblems));
        for (const Warning* w : listed)
            result.warnings.push_back(
                {QStringLiteral("record %1 (%2): %3").arg(w->number).arg(w->named, w->text),
                 w->number, w->line, Cause::Record});
        const auto shown = static_cast<qsizetype>(listed.size());
        if (count > shown)
            result.warnings.push_back(
                {QStringLiteral("%1 more records written with warnings").arg(count - shown), 0, 0,
                 Cause::Record});
    }

    // The station: the settings' call, else the first chosen record's own.
    QString logCall(const std::vector<char>& chosen) const {
        if (!givenCall_.isEmpty())
            return givenCall_;
        const RecordGroups::Group* first = nullptr;
        for (size_t g = 0; g < groups_.size(); ++g)
            if (chosen[g] && !groups_[g].call.isEmpty() &&
                (!first || groups_[g].callRecord < first->callRecord))
                first = &groups_[g];
        return first ? first->call : QString();
    }

    Result listProblems(Result result, const std::vector<char>& chosen, qsizetype problems) {
        for (GroupProblem& p : problems_)
            if (chosen[static_cast<size_t>(p.group)])
                result.problems.push_back(std::move(p.problem));
        std::sort(result.problems.begin(), result.problems.end(),
                  [](const Problem& a, const Problem& b) { return a.record < b.record; });
        const qsizetype listed = static_cast<qsizetype>(result.problems.size());
        if (problems > listed)
            result.problems.push_back(
                {QStringLiteral("%1 more records cannot be converted").arg(problems - listed), 0, 0,
                 Cause::Record});
        result.unconvertible = problems;
        return result;
    }

    QByteArray head(const Result& result) const {
        QByteArray out;
        const auto add = [&out](QStringView line) {
            out.append(line.toLatin1());
            out.append("\r\n");
        };
        add(u"START-OF-LOG: 3.0");
        add(QStringLiteral("CONTEST: %1")
                .arg(settings_.contestLine.isEmpty() ? result.contest : settings_.contestLine));
        add(QStringLiteral("CALLSIGN: %1").arg(result.callsign));
        for (const QString& line : settings_.headerLines)
            out.append(line.toUtf8()).append("\r\n");
        add(QStringLiteral("CREATED-BY: Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
        return out;
    }

    const ContestTable& contests_;
    const Settings& settings_;
    const Contest* wanted_;
    RecordGroups groups_;
    QString givenCall_; // the settings' call, in ASCII, or empty
    qint64 from_;
    qint64 to_;
    std::map<const Contest*, std::unique_ptr<CabrilloConversion>> conversions_;
    const Contest* lastContest_ = nullptr;
    CabrilloConversion* lastConversion_ = nullptr;
    QString problem_;
    QsoLineStore lines_;
    std::vector<GroupProblem> problems_;
    std::vector<Warning> warnings_;
    qsizetype strays_ = 0;
    QString strayTag_;
    std::vector<qint64> strayLines_;
};

bool CabrilloExport::Result::write(const std::function<bool(QByteArrayView)>& sink) const {
    if (!problems.empty() || !lines_)
        return true;
    return sink(head_) && lines_->write(callsign.toLatin1(), sink) && sink(tail_);
}

bool CabrilloExport::Result::claimScore(qint64 score) {
    if (!problems.empty() || !lines_)
        return false;
    // A header file's line may be in any case.
    for (const QByteArray& line : head_.split('\n'))
        if (line.trimmed().toUpper().startsWith("CLAIMED-SCORE"))
            return false;
    const qsizetype createdBy = head_.indexOf("CREATED-BY: Ravenquay");
    head_.insert(createdBy < 0 ? head_.size() : createdBy,
                 QByteArray("CLAIMED-SCORE: ") + QByteArray::number(score) + "\r\n");
    return true;
}

QByteArray CabrilloExport::Result::text() const {
    QByteArray all;
    if (!problems.empty() || !lines_)
        return all;
    all.reserve(head_.size() + lines_->writtenSize(callsign.size()) + tail_.size());
    write([&all](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

CabrilloExport::CabrilloExport(const ContestTable& contests, Settings settings)
    : contests_(contests), settings_(std::move(settings)) {}

template <typename Read>
CabrilloExport::Result CabrilloExport::run(const Read& read, qsizetype bytes) const {
    const auto failed = [](QString message) {
        Result result;
        result.problems.push_back({std::move(message)});
        return result;
    };
    const Contest* wanted = nullptr;
    // A contest asked for that the table does not know: its sides as logged.
    Contest outsideWanted;
    if (!settings_.contest.trimmed().isEmpty()) {
        wanted = ContestChoice::named(contests_, settings_.contest.trimmed());
        if (!wanted) {
            outsideWanted = ContestTable::outside(settings_.contest);
            wanted = &outsideWanted;
        }
    }
    class Feed final : public AdifRecordStream::Consumer {
    public:
        explicit Feed(Collector& collector) : collector_(collector) {}
        void record(const AdifRecordStream& stream) override {
            collector_.record(stream.values(), stream.number(),
                              [&stream] { return stream.line(); });
        }
        void strayTag(qint64 line, const QString& tag) override { collector_.strayTag(line, tag); }

    private:
        Collector& collector_;
    };
    // Records of fewer than 128 bytes are rare: room for that many lines.
    Collector collector(contests_, settings_, wanted, bytes / 128);
    Feed feed(collector);
    AdifRecordStream stream(CabrilloConversion::fieldNames(), feed);
    try {
        read(stream);
        return collector.finish();
    } catch (const Failure& failure) {
        return failed(failure.message());
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("Out of memory"));
    }
}

CabrilloExport::Result CabrilloExport::fromBytes(QByteArrayView adif) const {
    return run(
        [&](AdifRecordStream& stream) { AdifReader::stream(adif, stream, settings_.markless); },
        adif.size());
}

CabrilloExport::Result CabrilloExport::fromFile(const QString& path) const {
    return run(
        [&](AdifRecordStream& stream) { AdifReader::streamFile(path, stream, settings_.markless); },
        static_cast<qsizetype>(QFileInfo(path).size()));
}

std::vector<CabrilloExport::Problem>
CabrilloExport::summarised(const std::vector<Problem>& problems, int examples) {
    // "record 12 (W1AW 20231125 0001): TEXT": TEXT, and the record as named.
    const auto split = [](const QString& message) -> std::pair<QString, QString> {
        if (!message.startsWith(u"record "))
            return {};
        const qsizetype end = message.indexOf(u"): ");
        if (end < 0)
            return {};
        return {message.sliced(end + 3), message.first(end + 1)};
    };
    struct Same {
        size_t first; // in out
        qsizetype count = 0;
        QString text;
        QStringList named;
    };
    std::vector<Problem> out;
    std::vector<Same> same;
    QHash<QString, size_t> byText;
    for (const Problem& p : problems) {
        const auto [text, named] = split(p.message);
        if (text.isEmpty()) {
            out.push_back(p);
            continue;
        }
        const auto found = byText.constFind(text);
        if (found == byText.constEnd()) {
            byText.insert(text, same.size());
            same.push_back({out.size(), 1, text, {named}});
            out.push_back(p);
            continue;
        }
        Same& s = same[*found];
        ++s.count;
        if (s.named.size() < examples)
            s.named.append(named);
    }
    for (const Same& s : same)
        if (s.count > 1)
            out[s.first].message =
                QStringLiteral("%1 records: %2 (%3%4)")
                    .arg(s.count)
                    .arg(s.text, s.named.join(u", "),
                         s.count > s.named.size() ? QStringLiteral(" ...") : QString());
    return out;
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
