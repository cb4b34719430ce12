// ScoringRules: how one contest is scored, as a row of the scoring table
// (SCORING.txt) gives it: who may be worked how often, the QSO points, the
// multipliers and the formula.
#pragma once

#include "StationPlace.h"
#include "TokenKind.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace ravenquay {

// How far a rule reaches: the whole contest, each band, each mode (CW, phone,
// digital), or each band and mode.
enum class ScoreScope { Once, Band, Mode, BandMode };

// One test a QSO passes or not, by where the two stations are or what the QSO
// was made on.
struct ScoreCondition {
    enum class Kind {
        SameCountry,
        OtherCountry,
        SameContinent,
        OtherContinent,
        Maritime,        // the worked station is /MM or /AM
        OwnCountry,      // from: the log's station in one of values (primary prefixes)
        WorkedCountry,   // to:
        OwnContinent,    // from-cont:
        WorkedContinent, // to-cont:
        Band,            // band: the QSO's ADIF band
        Mode,            // mode: CW, PH or DG
    };
    Kind kind = Kind::SameCountry;
    bool negated = false; // "!": none of values
    QStringList values;   // upper case; bands lower case
};

// Points for a QSO that passes every condition; the first rule that fits wins.
struct PointRule {
    std::vector<ScoreCondition> when;
    int points = 0;
};

// What a multiplier counts.
enum class MultiplierKind {
    Exchange,   // a received token of one kind (cqz, state, sect, dok ...)
    Dxcc,       // the worked station's DXCC entity
    DxccAndWae, // the same with the WAE list's own entities
    Continent,  // the worked station's continent
    Wpx,        // the worked call's WPX prefix
    CallArea,   // the worked station's country and call area digit (W1, JA2)
    Call,       // the worked call itself
};

struct MultiplierRule {
    QString name; // as the row writes it: "cqz", "dxcc+wae"
    MultiplierKind kind = MultiplierKind::Dxcc;
    TokenKind token = TokenKind::Text; // for Exchange
    ScoreScope scope = ScoreScope::Band;
    std::vector<ScoreCondition> when;
    // A multiplier worked on a band counts this many times (WAE); empty: once.
    QHash<QString, int> weights;
};

enum class ScoreFormula {
    Points,                  // points: no multipliers
    PointsTimesMults,        // points x mults (the multipliers summed)
    PointsAndQtcsTimesMults, // (points + qtc) x mults
};

struct ScoringRules {
    QString name; // the row's contest name
    // Why the contest is not scored ("none" rows); empty for a row that scores.
    QString unscored;
    ScoreScope worked = ScoreScope::Band; // a call may be worked once per this
    std::vector<PointRule> points;
    std::vector<MultiplierRule> multipliers;
    ScoreFormula formula = ScoreFormula::PointsTimesMults;
    // What the rules ask that a log cannot show, counted as the log claims it.
    QString notApplied;
    // The list countries are counted in: with the WAE list's own entities
    // where a multiplier counts them.
    CountryList countries = CountryList::Dxcc;

    bool scores() const noexcept { return unscored.isEmpty(); }
    // Whether QSOs of different modes are told apart anywhere: then the
    // breakdown has a row per band and mode.
    bool countsModes() const noexcept;
    // The formula in words: "points x mults".
    QString formulaText() const;
};

} // namespace ravenquay
