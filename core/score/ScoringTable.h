// ScoringTable: the scoring table (SCORING.txt), each contest's scoring by
// its name.
#pragma once

#include "LineList.h"
#include "ScoringRules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace ravenquay {

struct Contest;

// The scoring table, a text file a person can read and edit. One contest a
// line, five columns separated by ':' and a sixth that may be left out:
//
//   NAME : WORKED : POINTS : MULTIPLIERS : SCORE [: NOT APPLIED]
//   CQ-WW-CW : band : same-country 0; other-continent 3; from-cont=NA 2; 1 :
//              cqz band; dxcc+wae band : points x mults
//   ARRL-FD : none : the power factor and the bonus points are not in a log
//
// NAME is one of the contest's names in the contest table. WORKED is how
// often a call may be worked: once, band, mode or band-mode. POINTS are rules
// separated by ';', each conditions then a number, the first whose conditions
// all hold giving the QSO's points (a number alone always holds; no rule
// holding: 0). MULTIPLIERS, separated by ';' ("-": none), each a kind, a
// scope (once, band, mode, band-mode), conditions, and weight=BAND*N/...
// where a band counts its multipliers N times. SCORE is "points",
// "points x mults" or "(points + qtc) x mults". NOT APPLIED, to the line's
// end, says what the rules ask that a log cannot show. "none" in place of WORKED makes the rest
// of the line the reason the contest is not scored.
//
// Conditions: same-country, other-country, same-continent, other-continent,
// maritime, from=PREFIXES and to=PREFIXES (the log's or the worked station's
// country by its primary prefix in the country file, '/' between several, '!'
// before them for none of them), from-cont=CONTINENTS and to-cont=CONTINENTS,
// band=BANDS, mode=MODES (CW, PH for phone and FM, DG for RTTY and digital).
// Multiplier kinds: a token kind of the received exchange (cqz, ituz, state,
// sect, dok, district, grid as its first four characters, iota, ...), dxcc,
// dxcc+wae, continent, wpx, call-area, call.
//
// Blank lines and lines starting with '#' are comments; a later row of the
// same name (a user's file read after the shipped one) replaces an earlier.
class ScoringTable {
public:
    // Adds the rows of lines, read from fileName. Throws Failure naming
    // "fileName:LINE" and the fault; the table is then left as it was.
    void read(const LineList& lines, const QString& fileName);
    // The same for the file at path; throws Failure when it cannot be read.
    void readFile(const QString& path);
    // The table of files, each in turn (FileLocations::scoringTableFiles).
    static ScoringTable load(const QStringList& files);
    // The row of the contest, by any of its names; null when none.
    const ScoringRules* find(const Contest& contest) const;
    // The row a name names, or null.
    const ScoringRules* find(QStringView name) const;
    // One row, as read (throws Failure naming the fault).
    static ScoringRules parseRow(QStringView line);
    bool isEmpty() const noexcept { return byName_.isEmpty(); }
    qsizetype size() const noexcept { return byName_.size(); }

private:
    std::vector<std::shared_ptr<const ScoringRules>> rows_;
    QHash<QString, qsizetype> byName_;
};

} // namespace ravenquay
