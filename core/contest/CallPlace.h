// CallPlace: where a station is, by its call.
#pragma once

#include <QStringView>

#include <memory>
#include <vector>

namespace ravenquay {

class CountryFile;

// Where a station is, as contests that make the exchange depend on it tell
// stations apart: the country of the ITU call sign series its call belongs to,
// for North America, and DX for the rest of the world. With a country file,
// the file's entity of a call decides where it places one (calls it lists
// alone, portable forms): the place of the entity's primary prefix, NA for an
// entity of North America the series put in DX; a call it places nowhere
// (maritime mobile, unknown) falls back on the series.
class CallPlace {
public:
    // By the ITU series alone.
    CallPlace() = default;
    // By countries where it places a call (null: by the series alone).
    explicit CallPlace(std::shared_ptr<const CountryFile> countries);

    // The place of call (see of()).
    QStringView place(QStringView call) const noexcept;
    // The country file, or null.
    const std::shared_ptr<const CountryFile>& countries() const noexcept { return countries_; }

    // The place of a call ("K1ABC", "VE3/K1ABC", "K1ABC/P"; a prefix before
    // the call is where it is): W (the United States but for these), KL
    // (Alaska), KH (Hawaii and the US Pacific), KP (the US Caribbean), VE
    // (Canada), XE (Mexico), NA (the rest of North America), DX (anywhere
    // else); empty for what is no call.
    static QStringView of(QStringView call) noexcept;

    // Whether place is one of those a contest table's tag names: a place as
    // of() gives it, or NA for every place of North America (W, KL, KP, VE,
    // XE and NA).
    static bool within(QStringView place, QStringView tag) noexcept;

private:
    std::shared_ptr<const CountryFile> countries_;
    std::vector<QStringView> byEntity_; // the place of each entity of countries_
};

} // namespace ravenquay
