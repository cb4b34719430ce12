// RavenquayFields: the names of this program's own application fields in ADIF 3 output.
#pragma once

#include <QStringView>

namespace ravenquay {

// The application fields (ADIF's APP_{PROGRAMID}_{NAME}) in which this
// program's ADIF 3 output keeps what a Cabrillo QSO line says and ADIF has no
// field for, so that a Cabrillo log made from the ADIF file gets it back. Each
// is written only when it applies:
//
//   <APP_RAVENQUAY_XQSO:1:B>Y   the line was an X-QSO line (not counted by the sponsor)
//   <APP_RAVENQUAY_MODE:2:S>DG  the Cabrillo mode code, upper case, of a line whose
//                               record has no ADIF MODE (DG, DI, codes ADIF lacks)
//   <APP_RAVENQUAY_TX:1:N>1     the transmitter number of a multi-transmitter log's line
inline constexpr QStringView kXQsoField = u"APP_RAVENQUAY_XQSO";
inline constexpr QStringView kModeField = u"APP_RAVENQUAY_MODE";
inline constexpr QStringView kTransmitterField = u"APP_RAVENQUAY_TX";

} // namespace ravenquay
