// LogScore: a log's score as the scorer counted it, with the breakdown a
// contester reads in a logger's summary window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ravenquay {

struct LogScore {
    // One row of the breakdown: a band, or a band and mode where the contest
    // counts modes apart.
    struct Row {
        QString band;
        QString mode; // CW, PH or DG; empty where modes are not told apart
        qint64 qsos = 0;
        qint64 dupes = 0;
        qint64 points = 0;
        // For each multiplier of the rules, those first worked in this row.
        std::vector<qint64> multipliers;
    };

    QString contest; // the contest's name in the contest table
    // Why there is no score; empty when there is one.
    QString unscored;

    QString station;      // the log's CALLSIGN
    QString stationPlace; // "DL, EU, CQ zone 14"
    QStringList multiplierNames;
    std::vector<Row> rows; // in band order
    Row total;             // the rows summed
    // The multipliers as the formula takes them (weighted where the rules
    // weigh bands).
    qint64 multipliers = 0;
    qint64 qtcs = 0;
    // QSO lines that score nothing for what they are.
    qint64 xQsos = 0;
    qint64 outsidePeriod = 0;
    qint64 offContest = 0; // on a band or in a mode the contest does not allow
    qint64 unreadable = 0; // no band, mode, call, date or time that can be read
    // QSOs counted whose call the country file places nowhere: they score by
    // the rules that need no country or continent.
    qint64 unplaced = 0;
    QString formula; // "points x mults"
    QString notApplied;
    QString countryFile;
    QString countryFileVersion;
    qint64 score = 0;

    // The log's CLAIMED-SCORE and its line, where it has one that is a number.
    std::optional<qint64> claimed;
    qint64 claimedLine = 0;

    bool scored() const noexcept { return unscored.isEmpty(); }
    // Whether the claimed score is more than 2 % off this one.
    bool claimedDiffers() const noexcept;
    // "score: 1840 points x 140 mults (40 cqz + 100 dxcc+wae) = 257600".
    QString formulaLine() const;
    // The whole breakdown, lines ended by '\n'; for a log without a score,
    // one line that says why.
    QString text(const QString& log) const;
};

} // namespace ravenquay
