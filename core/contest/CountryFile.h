// CountryFile: cty.dat read whole, and where a call is by it.
#pragma once

#include "CallIndex.h"
#include "StationPlace.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace ravenquay {

// The country file cty.dat (country-files.com), read whole: where stations
// are, by the prefixes and calls of each DXCC entity (and of each entity of the
// WAE list alone, marked '*').
//
//   Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:
//       DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,=DL0ABC(15)[29];
//
// An entity is a line of eight fields each ending in ':' (name, CQ zone, ITU
// zone, continent, latitude, longitude west, hours behind UTC, primary
// prefix), then its prefixes over one or more lines, separated by ',' and
// ended by ';'. A prefix "=CALL" is that call alone; any may be followed by
// what differs from the entity there: (CQ zone), [ITU zone], {continent},
// <latitude/longitude> and ~hours~. The file's date is the call "=VER20230502"
// of some entity.
class CountryFile {
public:
    // Reads a country file; throws Failure naming the file and the line of a
    // malformed entry, or why the file cannot be read.
    static CountryFile read(const QString& path);
    // The same from text already in memory; name is used in messages.
    static CountryFile parse(QStringView text, const QString& name);

    // Where call is: an exact call (=CALL) first, else the longest prefix;
    // portable forms resolved (PortableCall: DL/K1ABC and K1ABC/DL in Germany,
    // K1ABC/4 where K4ABC would be, /P /M /QRP /A ignored, /MM /AM maritime).
    // The whole call is looked up as an exact call before its parts, as the
    // file lists some with their '/' (=VE2EM/M, =R0CAF/1). Of two parts, the
    // one that is a prefix of the file and the other not is where the station
    // is, else the shorter. A prefix that places nothing leaves the station
    // where its own call is. Case does not matter; blanks around the call are
    // left out; a call of more than CallIndex::kLongestKey characters, or with
    // one no call holds, is not placed. With CountryList::Dxcc the WAE-only
    // entities are passed over, their prefixes counting in the DXCC entity
    // that holds them (IT9 in Italy). Safe to call from several threads.
    StationPlace locate(QStringView call, CountryList list = CountryList::Dxcc) const;

    // The entity locate() places call in (0 to entities() - 1), or -1 where
    // it places it nowhere (maritime too).
    qsizetype entityOf(QStringView call, CountryList list = CountryList::Dxcc) const noexcept;
    // An entity's own place, as its line gives it; not placed for a number
    // out of range.
    StationPlace entityPlace(qsizetype entity) const;

    // The date of the file's "VER20230502" entry, "20230502"; empty: none.
    QString version() const { return version_; }
    // Where it was read from (parse's name).
    QString path() const { return path_; }
    bool isEmpty() const noexcept { return entities_.empty(); }
    // How many entities the file holds, with those of the WAE list alone.
    qsizetype entities() const noexcept { return static_cast<qsizetype>(entities_.size()); }

private:
    struct Entity {
        QString name;
        QString prefix; // without the '*'
        bool waeOnly = false;
        std::int32_t figures = 0; // its own
    };
    // The entity's own figures, or one prefix's where they differ.
    struct Figures {
        std::int32_t entity = 0;
        std::int16_t cqZone = 0;
        std::int16_t ituZone = 0;
        std::int8_t continent = 0;
        float latitude = 0;
        float longitude = 0;
        float utcOffset = 0;
    };
    // The figures of one key for each list; -1: the list has none there.
    struct Choice {
        std::int32_t withWae = -1;
        std::int32_t dxcc = -1;
        bool waeOnly = false; // withWae is a WAE-only entity's
    };
    class Parser;

    // The continents by number, as Figures holds them: EU NA SA AF AS OC AN;
    // static text, so that a copy costs nothing.
    static constexpr int kContinents = 7;
    static const QString& continentName(int continent);

    // The figures that place call, or -1; maritime tells whether it is /MM or /AM.
    std::int32_t figuresFor(QStringView call, CountryList list, bool& maritime) const noexcept;
    // Room for the keys of a file of that many characters.
    void reserve(qsizetype characters);
    static std::int32_t choiceFor(const std::vector<Choice>& choices, qsizetype key,
                                  CountryList list) noexcept;
    // The figures of the call listed alone, or -1.
    std::int32_t exactFigures(QStringView call, CountryList list) const noexcept;
    // The figures of the key that places part (exact call first when
    // exactToo), or -1.
    std::int32_t figuresOf(QStringView part, CountryList list, bool exactToo) const noexcept;
    StationPlace placeOf(std::int32_t figures) const;

    std::vector<Entity> entities_;
    std::vector<Figures> figures_;
    CallIndex prefixes_;
    CallIndex calls_;
    std::vector<Choice> prefixChoices_; // by key number
    std::vector<Choice> callChoices_;
    QString version_;
    QString path_;
};

} // namespace ravenquay
