#pragma once

#include <QStringView>

namespace ravenquay {

// Where a station is, as contests that make the exchange depend on it tell
// stations apart: the country of the ITU call sign series its call belongs to,
// for North America, and DX for the rest of the world.
class CallPlace {
public:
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
};

} // namespace ravenquay
