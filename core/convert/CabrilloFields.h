// CabrilloFields: the ADIF fields a Cabrillo QSO line is made of, and a record's values of them.
#pragma once

#include "AdifRecord.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <span>

namespace ravenquay {

// The ADIF fields a Cabrillo QSO line is made of, in the order of Field, and
// a record's values of them: read once a record, then looked up by Field for
// every column and token.
class CabrilloFields {
public:
    // The fields a line is made of; names() gives their ADIF names.
    enum class Field {
        Call,
        QsoDate,
        TimeOn,
        Band,
        Freq,
        Mode,
        StationCallsign,
        Operator,
        RstSent,
        RstRcvd,
        Stx,
        Srx,
        StxString,
        SrxString,
        MyCqZone,
        Cqz,
        MyItuZone,
        Ituz,
        MyState,
        State,
        MyArrlSect,
        ArrlSect,
        Precedence,
        Check,
        Class,
        MyName,
        Name,
        TxPwr,
        RxPwr,
        MyGridsquare,
        Gridsquare,
        MyIota,
        Iota,
        DarcDok,
        Age,
        N1mmExchange1, // N1MM Logger+'s received exchange, for contests it has no field of
        ContestId,
        XQso,         // this program's mark of an X-QSO line
        CabrilloMode, // the Cabrillo mode of a line whose mode ADIF has not
        Transmitter,  // a multi-transmitter log's transmitter number
        Count
    };
    static constexpr size_t kFieldCount = static_cast<size_t>(Field::Count);
    // A record's values by Field: null where it has none.
    using Values = std::array<QStringView, kFieldCount>;
    // The same as a view: a reader's own array of them will do.
    using Record = std::span<const QStringView, kFieldCount>;

    // The ADIF names of the fields, by Field.
    static std::span<const QStringView> names();
    // record's values of the fields, null where it has none.
    static Values valuesOf(const AdifRecord& record);
    // record's value of field. Inline: looked up for every column and token.
    static QStringView of(Record record, Field field) noexcept {
        return record[static_cast<size_t>(field)];
    }
};

} // namespace ravenquay
