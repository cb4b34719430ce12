// ScoreConditions: the rules' conditions compiled to entity and continent numbers.
#include "ScoreConditions.h"

namespace ravenquay {

namespace {

constexpr std::array<QStringView, 7> kContinents{u"EU", u"NA", u"SA", u"AF", u"AS", u"OC", u"AN"};

} // namespace

ScoreConditions::ScoreConditions(const ScoringRules& rules, const CountryFile& countries,
                                 QStringView ownCall)
    : countries_(countries) {
    // Countries and continents as numbers, so that a QSO's place is found
    // and compared without a string (a shared string's count, changed on
    // every core at once, took more than the lookup).
    QHash<QString, int> byPrefix;
    for (qsizetype e = 0; e < countries_.entities(); ++e) {
        const StationPlace place = countries_.entityPlace(e);
        prefixes_.push_back(place.prefix);
        continents_.push_back(static_cast<qint8>(continentIndex(place.continent)));
        byPrefix.insert(place.prefix, static_cast<int>(e));
    }
    own_ = spotOf(ownCall, rules.countries);
    for (const PointRule& rule : rules.points)
        points_.push_back({compiled(rule.when, byPrefix), rule.points});
    for (const MultiplierRule& rule : rules.multipliers)
        multiplierTests_.push_back(compiled(rule.when, byPrefix));
}

int ScoreConditions::continentIndex(QStringView name) {
    for (size_t i = 0; i < kContinents.size(); ++i)
        if (kContinents[i] == name)
            return static_cast<int>(i);
    return -1;
}

ScoreConditions::Tests ScoreConditions::compiled(const std::vector<ScoreCondition>& when,
                                                 const QHash<QString, int>& byPrefix) const {
    using Kind = ScoreCondition::Kind;
    Tests tests;
    for (const ScoreCondition& c : when) {
        Test t{c.kind, c.negated, {}, 0, {}, 0};
        if (c.kind == Kind::OwnCountry || c.kind == Kind::WorkedCountry) {
            t.entities.assign(prefixes_.size(), false);
            for (const QString& prefix : c.values)
                if (const auto it = byPrefix.constFind(prefix); it != byPrefix.constEnd())
                    t.entities[static_cast<size_t>(*it)] = true;
        } else if (c.kind == Kind::OwnContinent || c.kind == Kind::WorkedContinent) {
            for (const QString& name : c.values)
                if (const int i = continentIndex(name); i >= 0)
                    t.continents |= 1u << i;
        } else if (c.kind == Kind::Band) {
            t.bands = c.values;
        } else if (c.kind == Kind::Mode) {
            for (size_t i = 0; i < Look::kModeGroups.size(); ++i)
                if (c.values.contains(Look::kModeGroups[i]))
                    t.modes |= 1u << i;
        }
        tests.push_back(std::move(t));
    }
    return tests;
}

} // namespace ravenquay
