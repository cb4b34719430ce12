// ScoringRules: what a contest's scoring row says about itself.
#include "ScoringRules.h"

namespace ravenquay {

namespace {

// Answers two questions about a parsed scoring row: whether its scopes or point rules tell modes
// apart, and how its formula reads in words.
bool hasMode(ScoreScope scope) {
    return scope == ScoreScope::Mode || scope == ScoreScope::BandMode;
}

} // namespace

bool ScoringRules::countsModes() const noexcept {
    if (hasMode(worked))
        return true;
    for (const MultiplierRule& m : multipliers)
        if (hasMode(m.scope))
            return true;
    // Points such as "mode=CW 2; 1" tell modes apart even when every scope is a band or the whole
    // contest.
    for (const PointRule& p : points)
        for (const ScoreCondition& c : p.when)
            if (c.kind == ScoreCondition::Kind::Mode)
                return true;
    return false;
}

QString ScoringRules::formulaText() const {
    switch (formula) {
    case ScoreFormula::Points:
        return QStringLiteral("points");
    case ScoreFormula::PointsTimesMults:
        return QStringLiteral("points x mults");
    case ScoreFormula::PointsAndQtcsTimesMults:
        return QStringLiteral("(points + qtc) x mults");
    }
    return {};
}

} // namespace ravenquay
