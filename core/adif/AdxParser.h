// AdxParser: the reader of ADIF's XML form, ADX.
#pragma once

#include "AdifLog.h"

#include <QByteArrayView>

namespace ravenquay {

// Reads the XML form of ADIF (ADX) with Qt's XML stream reader: the HEADER's
// fields and USERDEF definitions, then each RECORD's fields, its APP elements
// (as APP_<PROGRAMID>_<FIELDNAME>) and USERDEF elements (by FIELDNAME). Element
// names may be in any case. Where Qt was built without its XML stream reader,
// every ADX file fails with a message saying so.
class AdxParser {
public:
    // Throws a Failure naming the record and line for XML that is not well
    // formed or a field holding an element.
    static AdifLog parse(QByteArrayView bytes);
};

} // namespace ravenquay
