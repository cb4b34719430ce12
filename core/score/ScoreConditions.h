// ScoreConditions: where stations are, and the scoring rules' conditions on a QSO,
// by numbers: a QSO's place is found and compared without a string.
#pragma once

#include "CountryFile.h"
#include "ScoreCount.h"
#include "ScoringRules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <utility>
#include <vector>

namespace ravenquay {

// The hot ones are defined here, inline: each QSO line asks them several times.
class ScoreConditions {
public:
    using Look = ScoreLook;

    // Where a station is, by numbers: its entity in the country file and the
    // entity's continent (in kContinents); -1 for none.
    struct Spot {
        int entity = -1;
        int continent = -1;
        bool maritime = false;
    };

    // The conditions of rules, placed by countries, for the station ownCall;
    // countries must outlive them.
    ScoreConditions(const ScoringRules& rules, const CountryFile& countries, QStringView ownCall);

    // Where call is, counted in list.
    Spot spotOf(QStringView call, CountryList list) const {
        Spot spot;
        spot.entity = static_cast<int>(countries_.entityOf(call, list));
        if (spot.entity >= 0)
            spot.continent = continents_[static_cast<size_t>(spot.entity)];
        else
            spot.maritime = isMaritime(call);
        return spot;
    }

    // The points of the first point rule whose conditions the QSO meets; 0 for none.
    int pointsOf(const Spot& worked, const Look& look) const {
        for (const auto& [tests, points] : points_)
            if (holds(tests, worked, look))
                return points;
        return 0;
    }

    // Whether the QSO meets the conditions of multiplier m.
    bool countsFor(size_t m, const Spot& worked, const Look& look) const {
        return holds(multiplierTests_[m], worked, look);
    }

private:
    // A condition with its countries and continents as numbers.
    struct Test {
        ScoreCondition::Kind kind;
        bool negated;
        std::vector<bool> entities; // OwnCountry, WorkedCountry
        unsigned continents = 0;    // OwnContinent, WorkedContinent: bit by kContinents
        QStringList bands;
        unsigned modes = 0; // bit by kModeGroups
    };
    using Tests = std::vector<Test>;

    static int continentIndex(QStringView name);

    Tests compiled(const std::vector<ScoreCondition>& when,
                   const QHash<QString, int>& byPrefix) const;

    static bool isMaritime(QStringView call) {
        return call.endsWith(u"/MM", Qt::CaseInsensitive) ||
               call.endsWith(u"/AM", Qt::CaseInsensitive);
    }

    bool holds(const Tests& tests, const Spot& worked, const Look& look) const {
        using Kind = ScoreCondition::Kind;
        for (const Test& t : tests) {
            bool is = false;
            switch (t.kind) {
            case Kind::SameCountry:
                is = worked.entity >= 0 && worked.entity == own_.entity;
                break;
            case Kind::OtherCountry:
                is = worked.entity >= 0 && worked.entity != own_.entity;
                break;
            case Kind::SameContinent:
                is = worked.continent >= 0 && worked.continent == own_.continent;
                break;
            case Kind::OtherContinent:
                is = worked.continent >= 0 && worked.continent != own_.continent;
                break;
            case Kind::Maritime:
                is = worked.maritime;
                break;
            case Kind::OwnCountry:
                is = own_.entity >= 0 && t.entities[static_cast<size_t>(own_.entity)];
                break;
            case Kind::WorkedCountry:
                is = worked.entity >= 0 && t.entities[static_cast<size_t>(worked.entity)];
                break;
            case Kind::OwnContinent:
                is = own_.continent >= 0 && (t.continents & (1u << own_.continent)) != 0;
                break;
            case Kind::WorkedContinent:
                is = worked.continent >= 0 && (t.continents & (1u << worked.continent)) != 0;
                break;
            case Kind::Band:
                is = t.bands.contains(look.band);
                break;
            case Kind::Mode:
                is = look.mode >= 0 && (t.modes & (1u << look.mode)) != 0;
                break;
            }
            if (is == t.negated)
                return false;
        }
        return true;
    }

    const CountryFile& countries_;
    std::vector<QString> prefixes_; // by entity
    std::vector<qint8> continents_; // by entity, in kContinents
    Spot own_;
    std::vector<std::pair<Tests, int>> points_;
    std::vector<Tests> multiplierTests_;
};

} // namespace ravenquay
