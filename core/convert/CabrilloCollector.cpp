// CabrilloCollector: the contest chosen from the records' groups, the log made of its lines
// with the header around them, or the problems that leave none.
#include "CabrilloCollector.h"

#include "AsciiTransliterator.h"
#include "ContestChoice.h"
#include "Version.h"

#include <utility>

namespace ravenquay {

// Turns what record() gathered, the groups' counts, the stored lines and the listed problems, into
// one Cabrillo log or a result that says why there is none. finish() settles the contest, marks
// the groups that belong to it and adds up their counts, and every later step goes by those marks.
// The station's call is the settings' call, or failing that one taken from the marked groups. The
// stored lines are moved into the result, so finish() runs once, after the last record.
CabrilloCollector::CabrilloCollector(const ContestTable& contests, const Settings& settings,
                                     const Contest* wanted, qsizetype lines)
    : contests_(contests), settings_(settings), wanted_(wanted), groups_(contests, wanted),
      from_(CabrilloConversion::timeKey(settings.from)),
      to_(CabrilloConversion::timeKey(settings.to)) {
    lines_.reserve(lines);
    // The log's call as a Cabrillo log may hold it: printable ASCII.
    const QString call = settings.callsign.trimmed();
    // Left empty, givenCall_ makes conversionFor() pass the call mark instead and logCall() look
    // through the groups.
    givenCall_ = (AsciiTransliterator::isPrintableAscii(call)
                      ? call
                      : AsciiTransliterator().toAscii(call).trimmed())
                     .toUpper();
}

CabrilloExport::Result CabrilloCollector::finish() {
    Result result;
    // Moves result out, with any warnings already in it, so each use must return at once.
    const auto fail = [&result](QString message, Cause cause, QStringList contests = {}) {
        result.problems.push_back({std::move(message), 0, 0, cause, std::move(contests)});
        return std::move(result);
    };
    std::vector<ContestChoice::Named> named;
    // Group 0 is not offered as a named contest; the loop below tells takes() when it is asked
    // about that group.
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
        // converts() is the test record() made before converting, so a group skipped there cannot
        // be marked here.
        chosen[g] = groups_[g].converts(wanted_) && choice.takes(groups_[g].contest, g == 0);
        if (chosen[g]) {
            problems += groups_[g].problems;
            lines += groups_[g].lines;
            warnings += groups_[g].warnings;
        }
    }
    problems_.listWarnings(result, chosen, warnings);
    // Groups may be marked and still yield nothing, as when the time window leaves out all their
    // records. With problems but no lines this is passed over, and the problems are listed further
    // down.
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
    // With problems present a missing call is not reported by itself: the list of problems below
    // is the answer.
    if (result.callsign.isEmpty() && problems == 0)
        return fail(QStringLiteral("no STATION_CALLSIGN or OPERATOR: give CALLSIGN in "
                                   "--header FILE"),
                    Cause::NoCallsign);
    if (problems > 0)
        return problems_.listProblems(std::move(result), chosen, problems);

    // lines counts the marked groups alone and lines_ holds every line made: 80 against 100 means
    // 20 lines go. Equal numbers mean there is nothing to drop. Sorting comes afterwards, so only
    // kept lines are sorted.
    if (lines < lines_.size())
        // Lines of other contests' records are left out.
        lines_.keepGroups([&chosen](qint32 g) { return chosen[static_cast<size_t>(g)] != 0; });
    lines_.sort();
    // head() reads the contest and callsign from result, so both must be set by now.
    result.head_ = head(result);
    result.tail_ = QByteArrayLiteral("END-OF-LOG:\r\n");
    result.lines_ = std::make_shared<const QsoLineStore>(std::move(lines_));
    result.qsos = lines;
    return result;
}

QString CabrilloCollector::logCall(const std::vector<char>& chosen) const {
    if (!givenCall_.isEmpty())
        return givenCall_;
    // The lowest record number wins, not the group's place: calls first seen at records 40 and 7
    // give the one of record 7.
    const CabrilloRecordGroups::Group* first = nullptr;
    for (size_t g = 0; g < groups_.size(); ++g)
        if (chosen[g] && !groups_[g].call.isEmpty() &&
            (!first || groups_[g].callRecord < first->callRecord))
            first = &groups_[g];
    return first ? first->call : QString();
}

QByteArray CabrilloCollector::head(const Result& result) const {
    QByteArray out;
    const auto add = [&out](QStringView line) {
        out.append(line.toLatin1());
        out.append("\r\n");
    };
    add(u"START-OF-LOG: 3.0");
    add(QStringLiteral("CONTEST: %1")
            .arg(settings_.contestLine.isEmpty() ? result.contest : settings_.contestLine));
    add(QStringLiteral("CALLSIGN: %1").arg(result.callsign));
    // Header lines from the settings are written as UTF-8, while add() writes Latin-1; both end in
    // CR LF.
    for (const QString& line : settings_.headerLines)
        out.append(line.toUtf8()).append("\r\n");
    add(QStringLiteral("CREATED-BY: Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
    return out;
}

} // namespace ravenquay
