// QsoFields: the ten fields taken from one Cabrillo QSO line.
#pragma once

#include <QString>

namespace ravenquay {

// The ten fields taken from one Cabrillo QSO line; empty when the line runs out
// of tokens.
struct QsoFields {
    QString freq;     // MHz, three decimals
    QString mode;     // ADIF mode name from the mode table
    QString date;     // yyyymmdd
    QString time;     // hhmm
    QString sentcall;
    QString sentrst;
    QString sentexch; // with the canton or IOTA reference when one was taken
    QString rcvdcall;
    QString rcvdrst;
    QString rcvdexch; // the rest of the line after the received report

    bool operator==(const QsoFields&) const = default;
};

} // namespace ravenquay
