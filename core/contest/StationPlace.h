// StationPlace: where a station is, as the country file places it, and CountryList.
#pragma once

#include <QString>

namespace ravenquay {

// Which list of countries a lookup counts in: ARRL's DXCC list alone, or DXCC
// plus the WAE-only entities (marked '*' in cty.dat), as CQ WW and the European
// contests count.
enum class CountryList { Dxcc, DxccAndWae };

// Where a station is, as the country file places its call.
struct StationPlace {
    // The entity's primary prefix as the file names it ("DL", "K", "IT9");
    // empty: not placed.
    QString prefix;
    QString name;      // the entity's name ("Fed. Rep. of Germany")
    QString continent; // "EU", "NA", "SA", "AF", "AS", "OC", "AN"
    int cqZone = 0;
    int ituZone = 0;
    // /MM or /AM: no country; prefix empty, zones not known from the file.
    bool maritime = false;
    // Where the file puts the prefix or call: degrees north and east, and the
    // hours local time is ahead of UTC (the file itself counts west and
    // behind as positive).
    double latitude = 0;
    double longitude = 0;
    double utcOffset = 0;

    bool placed() const { return !prefix.isEmpty(); }
};

} // namespace ravenquay
