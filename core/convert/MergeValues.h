// MergeValues: the time, band and mode group a QSO is matched by, and values compared.
#pragma once

#include <QString>
#include <QStringView>

namespace ravenquay {

// How the merge reads the values it matches a QSO line and a record by (the
// time, the band, the mode group) and compares the fields both hold.
class MergeValues {
public:
    static constexpr char16_t upper(char16_t c) noexcept {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }

    // Seconds since 1970 of yyyymmdd and hhmm or hhmmss (blanks around
    // either aside); -1 when either is no real one.
    static qint64 secondsOf(QStringView date, QStringView time) noexcept;
    // yyyymmdd and hhmm of seconds since 1970.
    static QString dateAndTime(qint64 seconds);

    // The mode group of an ADIF or Cabrillo mode: 0 CW, 1 phone (SSB, AM,
    // DIGITALVOICE ...), 2 FM, 3 RTTY, 4 digital (every other mode); -1 for
    // none.
    static int modeGroup(QStringView mode);

    // A band's name, lower case, packed into a number: every ADIF band has
    // at most eight letters. 0 for none or for a longer name.
    static quint64 packedBand(QStringView band);
    static QString unpackedBand(quint64 packed);
    // The band of a FREQ in megahertz, as many decimals as a logger writes;
    // empty for none.
    static QStringView bandOfFrequency(QStringView freq);

    // Whether two values are the same: without blanks around them, letters
    // in any case, a whole number by its value ("007" is "7").
    static bool sameValue(QStringView a, QStringView b);
};

} // namespace ravenquay
