// AdxRecordPlaces: where each record of an ADX file can take more fields unchanged.
#pragma once

#include <QByteArrayView>

#include <vector>

namespace ravenquay {

// Where each record of an ADX file can take more fields without a byte of it
// changing: just after its last field element, with the blanks that stand
// before that element in the file, so that a field put there looks like its
// neighbours. Records come as AdxParser numbers them (a RECORD without fields
// is none).
class AdxRecordPlaces {
public:
    struct Place {
        qsizetype at = 0;        // in bytes from the start of the file
        qsizetype blankFrom = 0; // the blanks before the last field: [blankFrom, blankTo)
        qsizetype blankTo = 0;
    };

    // bytes: a UTF-8 ADX file, with or without a byte-order mark. Throws
    // Failure for text that is not UTF-8 (saying how to settle it) or XML that
    // is not well formed.
    static std::vector<Place> find(QByteArrayView bytes);
};

} // namespace ravenquay
