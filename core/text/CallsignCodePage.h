// CallsignCodePage: the Windows code page of a call sign's country.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ravenquay {

// The Windows code page that computers in a call sign's country write 8-bit
// text in, from the ITU's allocation of call sign series to countries.
class CallsignCodePage {
public:
    // The ICU name of the page for a CALLSIGN value ("LZ1ABC", "SV/LZ1ABC/P":
    // the longest part, the operator's own call, names the country), "windows-1252"
    // for a country without a page of its own; empty when the value is no call.
    static QByteArray pageOf(QByteArrayView callsign);
};

} // namespace ravenquay
