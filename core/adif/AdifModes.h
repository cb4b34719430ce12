// AdifModes: ADIF's modes and submodes, and a mode table's names in ADIF's spelling.
#pragma once

#include <QStringView>

namespace ravenquay {

// The modes and submodes of ADIF 3.1.4: a mode name from the mode table is
// written only when ADIF knows it, a submode together with its mode.
class AdifModes {
public:
    struct Entry {
        QStringView mode;    // empty when ADIF knows no such name
        QStringView submode; // empty for a mode
    };

    // name, surrounding blanks aside and letters in any case, as an ADIF mode
    // or submode, in ADIF's spelling ("ft4" gives MFSK and FT4, "usb" SSB and
    // USB); an empty entry for any other name (DG, for one).
    static Entry find(QStringView name);
};

} // namespace ravenquay
