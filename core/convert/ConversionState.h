// ConversionState: what a conversion leaves behind for the next one.
#pragma once

#include <QString>

namespace ravenquay {

// What a conversion leaves behind for the next one. call and contestname carry
// over to a later log that has no such header line; the other three only hold
// the last line's work.
struct ConversionState {
    QString call;        // operator's call sign, from the last CALLSIGN: line
    QString contestname; // from the last CONTEST: line
    QString qslmsgham;   // QSL message of the current record, normal layout
    QString qslmsgswl;   // QSL message of the current record, listener layout
    QString adi;         // the record line being built

    // The station's header values that the ADIF 3 output writes to every
    // record (Adif3Conversion::scanHeaderLine).
    struct Station {
        QString grid;       // GRID-LOCATOR
        QString name;       // NAME
        QString operators;  // OPERATORS, every such line
        QString city;       // ADDRESS-CITY
        QString postalCode; // ADDRESS-POSTALCODE
    };
    Station station;
};

} // namespace ravenquay
