// CabrilloExport: an ADIF log made a Cabrillo 3.0 log, the header written around its QSO lines.
#pragma once

#include "ContestTable.h"
#include "LineList.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravenquay {

class QsoLineStore;

// An ADIF log made a Cabrillo 3.0 log: the contest chosen (ContestChoice),
// the records of that contest inside the UTC window converted
// (CabrilloConversion) into lines kept in time order (QsoLineStore), the
// header written around them. Either every record gives its line or there is
// no log. The ADIF log is read a record at a time and only the lines are kept,
// so a log of any size takes little more memory than its Cabrillo log.
class CabrilloExport {
public:
    struct Settings {
        // A Cabrillo CONTEST name or an ADIF Contest_ID; empty: the records'.
        QString contest;
        // Written as the CONTEST line when not empty (a header file's own).
        QString contestLine;
        // The CALLSIGN line; empty: the records' STATION_CALLSIGN, else OPERATOR.
        QString callsign;
        // Further header lines, written as given (CATEGORY-OPERATOR: ...).
        QStringList headerLines;
        // The exchange sent in every QSO, for records that lack it.
        QString sent;
        // The UTC window, both ends included; invalid: open.
        QDateTime from;
        QDateTime to;
        // How an ADI file without a byte-order mark is read (AdifReader).
        TextEncoding markless;
    };

    // What a problem is about, so that a caller can say in its own words what
    // would settle it; the messages speak to the command line.
    enum class Cause {
        Record,            // records that cannot be converted
        Log,               // the log cannot be read, or its contest is unknown or has no records
        NoContest,         // no record names its contest and none was given
        SeveralContests,   // the records name several contests and none was given
        NoCallsign,        // neither the records nor the settings give the station's call
        NoRecordOfContest, // the records name contests, none of them the one asked for
    };

    struct Problem {
        QString message;
        qsizetype record = 0; // counted from 1; 0 for the log as a whole
        qint64 line = 0;      // the record's first line in the file (a stray tag's own), or 0
        Cause cause = Cause::Log;
        // For SeveralContests and NoRecordOfContest: each contest named, with
        // its number of records, "CQ-WW-CW (3)".
        QStringList contests{};

        // Whether the command line must say more (--contest).
        bool usage() const noexcept {
            return cause == Cause::NoContest || cause == Cause::SeveralContests;
        }
    };

    // The Cabrillo log, or the problems that leave none.
    class Result {
    public:
        std::vector<Problem> problems;
        // What the log was written despite: a contest the table does not know
        // (record 0), then each record written as logged, in record order,
        // the first kMaxProblems by name and then how many more.
        std::vector<Problem> warnings;
        QString contest;  // the contest's Cabrillo name, once chosen
        QString callsign; // the CALLSIGN line's value, once known
        qsizetype qsos = 0;
        // The records that cannot be converted, also those problems does not name.
        qsizetype unconvertible = 0;

        // The Cabrillo log, lines ending in CR LF; empty on problems.
        QByteArray text() const;
        // The same handed to sink a megabyte or so at a time, without
        // making the whole; stops at and returns the first false sink returns.
        bool write(const std::function<bool(QByteArrayView)>& sink) const;
        // Writes CLAIMED-SCORE: score into the header, before CREATED-BY,
        // unless the header lines give one already; false then.
        bool claimScore(qint64 score);

    private:
        friend class CabrilloExport;
        friend class CabrilloCollector;
        QByteArray head_;
        std::shared_ptr<const QsoLineStore> lines_;
        QByteArray tail_;
    };

    // At most this many records are named in problems, then how many more.
    static constexpr qsizetype kMaxProblems = 1000;

    CabrilloExport(const ContestTable& contests, Settings settings);

    // Never throws: a log that cannot be read is a problem of the log.
    Result fromBytes(QByteArrayView adif) const;
    Result fromFile(const QString& path) const;

    // The same problem of many records said once: problems (or warnings)
    // whose message after "record N (...): " is the same become one,
    // "312 records: TEXT (record 3 (...), record 7 (...), record 9 (...) ...)",
    // placed at the first; the others stay as they are. In the order of their
    // first record.
    static std::vector<Problem> summarised(const std::vector<Problem>& problems, int examples = 3);

    // Takes a Cabrillo header's lines into settings: CALLSIGN and CONTEST
    // (as contest and contestLine) where settings has none yet, the other lines but START-OF-LOG,
    // END-OF-LOG, CREATED-BY and QSO lines as headerLines.
    static void readHeader(const LineList& lines, Settings& settings);

private:
    // read(stream) hands the log's records to stream; bytes: the log's size,
    // for the room its lines take.
    template <typename Read> Result run(const Read& read, qsizetype bytes) const;

    const ContestTable& contests_;
    Settings settings_;
};

} // namespace ravenquay
