// CabrilloSentExchanges: the last two sent exchanges a conversion made, each with the fields it
// was made of, for the records that send the same.
#pragma once

#include "CabrilloExchange.h"
#include "CabrilloFields.h"
#include "Text.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <iterator>

namespace ravenquay {

// The last two sent exchanges that fitted, with the fields each was made of:
// a station mostly sends one of a few (599 or 59 by mode), so a record whose
// sent fields are those of one of them takes its tokens as they are. A record
// whose exchange does not fit leaves them as they were.
class CabrilloSentExchanges {
public:
    using Record = CabrilloFields::Record;
    struct Exchange {
        CabrilloExchange::Side side;
        QString warning; // for one written as logged
    };

    // The exchange the last line used.
    const Exchange& last() const noexcept { return kept_[last_].exchange; }
    // Whether one of the two was made of record's sent fields; that one is
    // then the last. Inline: it runs for every record.
    bool find(Record record) noexcept {
        if (kept_[last_].madeOf(record))
            return true;
        const size_t other = 1 - last_;
        if (!kept_[other].madeOf(record))
            return false;
        last_ = other;
        return true;
    }
    // The one used less recently, forgotten, to make a record's exchange in.
    Exchange& makeWay() noexcept {
        Kept& made = kept_[1 - last_];
        made.kept = false;
        return made.exchange;
    }
    // The one makeWay() gave, made of record, is the last from now on.
    void keep(Record record);

private:
    using Field = CabrilloFields::Field;
    // The fields a sent exchange is made of.
    static constexpr Field kSentFields[] = {
        Field::StxString, Field::RstSent,      Field::Stx,        Field::MyCqZone,
        Field::MyItuZone, Field::MyState,      Field::MyArrlSect, Field::MyName,
        Field::TxPwr,     Field::MyGridsquare, Field::MyIota,     Field::StationCallsign,
        Field::Operator,
    };
    struct Kept {
        Exchange exchange;
        QString fields; // the values of kSentFields one after another
        std::array<qsizetype, std::size(kSentFields)> lengths{};
        bool kept = false;
        bool madeOf(Record record) const noexcept {
            if (!kept)
                return false;
            qsizetype at = 0;
            for (size_t i = 0; i < std::size(kSentFields); ++i) {
                const QStringView v = CabrilloFields::of(record, kSentFields[i]);
                if (v.size() != lengths[i])
                    return false;
                if (!text::sameUnits(reinterpret_cast<const char16_t*>(fields.constData()) + at,
                                     v.utf16(), v.size()))
                    return false;
                at += v.size();
            }
            return true;
        }
    };
    std::array<Kept, 2> kept_;
    size_t last_ = 0; // the one the last line used
};

} // namespace ravenquay
