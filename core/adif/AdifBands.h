// AdifBands: ADIF's bands, by frequency and by a Cabrillo log's band designator.
#pragma once

#include <QStringView>

namespace ravenquay {

// The band enumeration of ADIF 3.1.4 and the band designators a Cabrillo log
// writes in place of a frequency on the bands above 30 MHz.
class AdifBands {
public:
    // The ADIF band for a designator of the frequency column ("50" gives 6m,
    // "1.2G" 23cm, "LIGHT" submm; letters in any case); empty for any other text.
    static QStringView designatorBand(QStringView column);

    // The ADIF band holding a frequency written as megahertz with up to three
    // decimals ("14.025"); empty when no band holds it or the text is no such
    // number.
    static QStringView bandOf(QStringView megahertz);

    // The reverse ways, for writing a Cabrillo log. The designator of an ADIF
    // band (letters in any case), empty below 50 MHz or for 8m and 5m.
    static QStringView designatorOf(QStringView band);
    // A band's lower edge in units of 100 Hz; -1 for no ADIF band.
    static qint64 lowerEdge(QStringView band);
    // The band holding a frequency in units of 100 Hz; empty when none does.
    static QStringView bandAt(qint64 hundredHertz);
};

} // namespace ravenquay
