// QsoLineParser, TailRule: a Cabrillo QSO line cut into its fields.
#pragma once

#include "QsoFieldViews.h"
#include "QsoFields.h"

#include <QString>
#include <QStringView>

namespace ravenquay {

class ModeLookup;

// Which field takes the single token left after the received call.
enum class TailRule {
    Normal,   // the received exchange
    Listener, // the received report
};

// Splits a Cabrillo QSO line into its fields, by position: fields are separated
// by runs of spaces; nothing but the frequency is checked.
class QsoLineParser {
public:
    // Throws Failure when the frequency is not a number; nothing is delivered then.
    static QsoFields ParseQsoLine(QStringView line, TailRule tail, bool reference,
                                  const ModeLookup& modes);
    // The same, filling fields in place so that a caller parsing many lines
    // reuses their buffers.
    static void ParseQsoLine(QStringView line, TailRule tail, bool reference,
                             const ModeLookup& modes, QsoFields& fields);

    // The same into views, allocating nothing once the buffers of f have grown;
    // after a failure f holds nothing useful.
    static void ParseQsoLine(QStringView line, TailRule tail, bool reference,
                             const ModeLookup& modes, QsoFieldViews& f);

    // The frequency column as ParseQsoLine reads it: after the tag, untrimmed.
    static QStringView frequencyText(QStringView line);

    // The trimmed text before the first space of r, which then loses that text
    // and the space and is trimmed; with no space the field is empty and r stays.
    static QStringView TakeField(QStringView& r);

    // Removes the first two "-" characters.
    static QString RemoveDashes(QStringView text);

    static constexpr QStringView kCantons =
        u":AG:AI:AR:BE:BL:BS:FR:GE:GL:GR:JU:LU:NE:NW:OW:SG:SH:SO:SZ:TG:TI:UR:VD:VS:ZG:ZH:";
    static constexpr QStringView kContinents = u":AF:AS:AN:EU:OC:SA:NA:";
};

} // namespace ravenquay
