/*
 * Turns one ADIF log into the bytes of a Cabrillo log, or into a list of problems and no bytes.
 * make() works in stages that build on each other: header file, log, contest, choice of records,
 * callsign, conversion, and last the text. For contest and callsign, what the user gave goes
 * before what the records say. writeFile() stands apart and puts finished bytes in place through
 * AtomicFile.
 */
#include "CabrilloExport.h"

#include "AdifReader.h"
#include "AtomicFile.h"
#include "CabrilloConversion.h"
#include "Failure.h"
#include "Text.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"
#include "Version.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTimeZone>

#include <map>
#include <memory>

namespace ravenquay {

namespace {

// A record's UTC start, invalid when its date or time is no real one.
QDateTime startOf(const AdifRecord& record) {
    const QDate day = QDate::fromString(record.value(u"QSO_DATE").trimmed().toString(),
                                        QStringLiteral("yyyyMMdd"));
    const QStringView t = record.value(u"TIME_ON").trimmed();
    // Only hours and minutes count: 123456 is read as 12:34. The min is needed because first()
    // must not be asked for more characters than there are; a shorter text then fails the HHmm
    // format and gives an invalid time.
    const QTime time = QTime::fromString(t.first(std::min<qsizetype>(4, t.size())).toString(),
                                         QStringLiteral("HHmm"));
    return day.isValid() && time.isValid() ? QDateTime(day, time, QTimeZone::utc()) : QDateTime();
}

// Callsign and contest are kept apart from the other lines because make() needs their values to
// choose records and writes those two lines itself.
struct HeaderFile {
    QStringList lines; // as given, without the lines the program writes itself
    QString callsign;
    QString contest;
};

HeaderFile readHeader(const QString& path) {
    HeaderFile header;
    const LineList lines = TextFileReader::readFile(path);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const QStringView tag = text::tagOf(line);
        const auto is = [tag](QStringView name) {
            return tag.compare(name, Qt::CaseInsensitive) == 0;
        };
        if (line.trimmed().isEmpty() || is(u"START-OF-LOG") || is(u"END-OF-LOG") ||
            is(u"CREATED-BY") || is(u"QSO") || is(u"X-QSO"))
            continue;
        // A repeated CALLSIGN or CONTEST line replaces the earlier value, so the last one counts.
        if (is(u"CALLSIGN"))
            header.callsign = text::valueOf(line).trimmed().toString();
        else if (is(u"CONTEST"))
            header.contest = text::valueOf(line).trimmed().toString();
        else
            header.lines.append(line.toString());
    }
    return header;
}

} // namespace

CabrilloExport::CabrilloExport(const ContestTable& contests, const ConvertOptions& options)
    : contests_(contests), options_(options) {}

const Contest* CabrilloExport::contestNamed(QStringView name) const {
    if (const Contest* c = contests_.find(name))
        return c;
    // The contest table's own lookup goes first; only then is the name compared with the ADIF ids,
    // both sides reduced by the same key function. Contests without an id are passed over, so an
    // empty name cannot match them here.
    const QString key = ContestTable::key(name);
    for (const Contest* c : contests_.contests())
        if (!c->adifId.isEmpty() && ContestTable::key(c->adifId) == key)
            return c;
    return nullptr;
}

QByteArray CabrilloExport::make(const LogSource& log, std::vector<Problem>& problems) const {
    const QString name = log.name();
    // Records the problem and returns an empty array, so a stage can report and leave make() in
    // one return statement.
    const auto fail = [&problems](QString subject, QString message, bool usage = false) {
        problems.push_back({std::move(subject), std::move(message), usage});
        return QByteArray();
    };
    HeaderFile header;
    if (options_.header) {
        try {
            header = readHeader(*options_.header);
        } catch (const Failure& failure) {
            return fail(*options_.header, failure.message());
        }
    }
    AdifLog adif;
    try {
        const TextEncoding markless = options_.encoding.value_or(TextEncoding());
        if (name == u"-") {
            const std::unique_ptr<QIODevice> device = log.device();
            device->open(QIODevice::ReadOnly);
            adif = AdifReader::read(device->readAll(), markless);
        } else {
            adif = AdifReader::readFile(name, markless);
        }
    } catch (const Failure& failure) {
        return fail(name, failure.message());
    }

    // The contest: the command line's, the header file's, else the records'.
    const qsizetype contestId = adif.fieldId(u"CONTEST_ID");
    // The field is looked up once for the whole log. A negative id means the log has no such
    // field, and every record then counts as naming no contest.
    const auto idOf = [contestId](const AdifRecord& r) {
        return contestId < 0 ? QStringView() : r.value(contestId).trimmed();
    };
    QString wanted = options_.contest.value_or(header.contest);
    std::map<QString, qsizetype> named; // CONTEST_ID key -> records
    std::map<QString, QString> spelling;
    for (qsizetype i = 0; i < adif.size(); ++i) {
        const QStringView id = idOf(adif.record(i));
        if (id.isEmpty())
            continue;
        // Spellings with the same key count as one contest. emplace does not overwrite, so the
        // first spelling met is the one shown to the user.
        const QString key = ContestTable::key(id);
        ++named[key];
        spelling.emplace(key, id.toString());
    }
    if (wanted.isEmpty()) {
        // Two contests with 120 and 3 records are listed as "A (120), B (3)", in key order. The
        // true marks a problem that a fuller command line solves.
        if (named.size() > 1) {
            QStringList listed;
            for (const auto& [key, count] : named)
                listed.append(QStringLiteral("%1 (%2)").arg(spelling[key]).arg(count));
            return fail(name,
                        QStringLiteral("the log holds several contests, choose one with "
                                       "--contest: %1")
                            .arg(listed.join(QStringLiteral(", "))),
                        true);
        }
        if (named.empty())
            return fail(name, QStringLiteral("no record names its contest: give --contest"), true);
        wanted = spelling.begin()->second;
    }
    const Contest* contest = contestNamed(wanted);
    if (!contest)
        return fail(name, QStringLiteral("contest %1 is not in the contest table").arg(wanted));

    // The records of that contest when any record names one, inside the window.
    std::vector<qsizetype> chosen;
    for (qsizetype i = 0; i < adif.size(); ++i) {
        const AdifRecord record = adif.record(i);
        // Once any record names a contest, records that name none are left out; when none does,
        // all are candidates. Comparing the table entries rather than the texts lets a contest
        // name and its ADIF id both select the same contest.
        if (!named.empty()) {
            const QStringView id = idOf(record);
            if (id.isEmpty() || contestNamed(id) != contest)
                continue;
        }
        if (options_.from.isValid() || options_.to.isValid()) {
            // A record without a real start is kept: the conversion names it.
            const QDateTime start = startOf(record);
            // Both ends of the window are included. As starts are cut to the minute, a record of
            // 12:34:56 counts as 12:34:00 and is still inside a window that ends at 12:34:00.
            if (start.isValid() && ((options_.from.isValid() && start < options_.from) ||
                                    (options_.to.isValid() && start > options_.to)))
                continue;
        }
        // Indexes into adif, in log order; the conversion gets them together with the whole log.
        chosen.push_back(i);
    }
    if (chosen.empty())
        return fail(name, QStringLiteral("no record of %1 to convert").arg(contest->names.front()));

    // The station: the header file's CALLSIGN, else the records'.
    QString callsign = header.callsign;
    // Stops at the first chosen record that yields a call, and does not run at all when the header
    // file gave one. Only a call from the records is put in upper case here.
    for (size_t i = 0; i < chosen.size() && callsign.isEmpty(); ++i) {
        const AdifRecord r = adif.record(chosen[i]);
        QStringView call = r.value(u"STATION_CALLSIGN").trimmed();
        if (call.isEmpty())
            call = r.value(u"OPERATOR").trimmed();
        callsign = call.toString().toUpper();
    }
    if (callsign.isEmpty())
        return fail(name, QStringLiteral("no STATION_CALLSIGN or OPERATOR: give CALLSIGN in "
                                         "--header FILE"));

    CabrilloConversion conversion(*contest, options_.sent, callsign);
    const CabrilloConversion::Result result = conversion.run(adif, chosen);
    // All problems of the conversion are passed on, not just the first, so the user can mend the
    // log in one go. The text is not begun until there are none.
    if (!result.problems.empty()) {
        for (const CabrilloConversion::Problem& p : result.problems)
            fail(name, p.text);
        return {};
    }

    QString out;
    const auto add = [&out](QStringView line) {
        out.append(line);
        out.append(u"\r\n");
    };
    add(u"START-OF-LOG: 3.0");
    add(QStringLiteral("CONTEST: %1")
            .arg(header.contest.isEmpty() ? contest->names.front() : header.contest));
    add(QStringLiteral("CALLSIGN: %1").arg(callsign));
    for (const QString& line : header.lines)
        add(line);
    add(QStringLiteral("CREATED-BY: Ravenquay %1").arg(QLatin1StringView(kFileVersion)));
    for (const CabrilloConversion::Line& line : result.lines)
        add(line.text);
    add(u"END-OF-LOG:");
    return out.toUtf8();
}

void CabrilloExport::writeFile(const QString& path, const QByteArray& bytes) {
    AtomicFile file(path);
    // The chain stops at the first step that fails, so commit is reached only after all bytes were
    // written, and the reason comes from the object that failed.
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw Failure(TextFileWriter::createFailureMessage(path, file.errorString()));
}

} // namespace ravenquay
