// LogScorer: a Cabrillo log's score counted as its sponsor counts it, by the
// contest's row of the scoring table.
#pragma once

#include "ContestTable.h"
#include "CountryFile.h"
#include "LineList.h"
#include "LogScore.h"
#include "LogSource.h"
#include "ScoreCount.h"
#include "ScoringTable.h"
#include "TextEncoding.h"

#include <QByteArrayView>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace ravenquay {

// Counts a log's score: duplicates (by the contest's worked-how-often rule),
// X-QSO lines, QSOs outside the contest period or off its bands and modes
// score nothing; each other QSO scores the points of the first points rule
// that holds and is counted for every multiplier whose value it gives the
// first time in its scope. Zones, states, sections and the like come from the
// received exchange (the token kinds of the contest table's alternative the
// tokens fit), countries and continents from the country file, the log's own
// place from its CALLSIGN. What a log cannot show (the other station's log,
// confirmations) is counted as the log claims it; the score says so.
class LogScorer {
public:
    // contests, scoring and countries must outlive the scorer; without a
    // country file (null or empty) no log is scored.
    LogScorer(const ContestTable& contests, const ScoringTable& scoring,
              const CountryFile* countries);

    // The score of the log in lines; contest, when not empty, names the
    // contest whatever the log's CONTEST line says.
    LogScore score(const LineList& lines, QStringView contest = {}) const;
    // The same for a log's bytes as this program writes them (UTF-8 or ASCII).
    LogScore score(QByteArrayView bytes, QStringView contest = {}) const;
    // The same for a log read a piece at a time, as the check reads it: a
    // text without a mark in markless, else as UTF-8 or the legacy code page
    // it turns out to be written in. Throws Failure when the log cannot be read.
    LogScore score(const LogSource& log, const std::optional<TextEncoding>& markless,
                   QStringView contest = {}) const;

    // The next line of a log, false at its end; a reader from the log's start.
    using Lines = std::function<bool(QStringView& line)>;
    using Pass = std::function<Lines()>;
    // A count begun from a log's header, for a reader that hands it the
    // lines itself (the log check): the score's header fields, and the count,
    // null where the log gets no score (the score's unscored says why).
    struct Begun {
        LogScore score;
        std::unique_ptr<ScoreCount> count;
        // The header holds bytes that are not the UTF-8 it was read as.
        bool malformedHeader = false;
    };
    // Reads the header of the log pass reads (up to its first QSO line, on
    // where CALLSIGN or CONTEST is still missing).
    Begun begin(const Pass& pass, QStringView contest, qint64 logBytes) const;

private:
    const ContestTable& contests_;
    const ScoringTable& scoring_;
    const CountryFile* countries_;
};

} // namespace ravenquay
