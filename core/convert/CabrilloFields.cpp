// CabrilloFields: the ADIF names of the fields a Cabrillo QSO line is made of.
#include "CabrilloFields.h"

#include <iterator>

namespace ravenquay {

namespace {

// The order must be that of CabrilloFields::Field, whose values index this array. Two names
// swapped would still build and would give each field the other's value.
constexpr QStringView kFieldNames[] = {
    u"CALL",
    u"QSO_DATE",
    u"TIME_ON",
    u"BAND",
    u"FREQ",
    u"MODE",
    u"STATION_CALLSIGN",
    u"OPERATOR",
    u"RST_SENT",
    u"RST_RCVD",
    u"STX",
    u"SRX",
    u"STX_STRING",
    u"SRX_STRING",
    u"MY_CQ_ZONE",
    u"CQZ",
    u"MY_ITU_ZONE",
    u"ITUZ",
    u"MY_STATE",
    u"STATE",
    u"MY_ARRL_SECT",
    u"ARRL_SECT",
    u"PRECEDENCE",
    u"CHECK",
    u"CLASS",
    u"MY_NAME",
    u"NAME",
    u"TX_PWR",
    u"RX_PWR",
    u"MY_GRIDSQUARE",
    u"GRIDSQUARE",
    u"MY_IOTA",
    u"IOTA",
    u"DARC_DOK",
    u"AGE",
    u"APP_N1MM_EXCHANGE1",
    u"CONTEST_ID",
    u"APP_RAVENQUAY_XQSO",
    u"APP_RAVENQUAY_MODE",
    u"APP_RAVENQUAY_TX",
};
// Catches a name or a Field added on one side only; it compares the counts, not the order.
static_assert(std::size(kFieldNames) == CabrilloFields::kFieldCount);

} // namespace

std::span<const QStringView> CabrilloFields::names() {
    return kFieldNames;
}

// The values are views and own no text, so the text they point to must outlive them. Each name is
// looked up once here; later lookups by Field are plain array accesses.
CabrilloFields::Values CabrilloFields::valuesOf(const AdifRecord& record) {
    Values values;
    for (size_t i = 0; i < kFieldCount; ++i)
        values[i] = record.value(kFieldNames[i]);
    return values;
}

} // namespace ravenquay
