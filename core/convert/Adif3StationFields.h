// Adif3StationFields: the fields of the log's header and station that every ADIF 3 record
// holds, made once.
#pragma once

#include "Adif3Exchanges.h"
#include "Adif3Record.h"
#include "ContestTable.h"
#include "ConversionState.h"
#include "QsoTokenLayout.h"
#include "Text.h"

#include <QString>
#include <QStringView>

namespace ravenquay {

// The fields every ADIF 3 record of a log holds from its header: the station's
// (MY_GRIDSQUARE, MY_NAME, MY_CITY, MY_POSTAL_CODE, OPERATOR), CONTEST_ID and
// QSLMSG, and in listener mode STATION_CALLSIGN and SWL. Made once, in ASCII,
// and copied whole into each record; an empty value is not written.
class Adif3StationFields {
public:
    // The station's values of one header line into station (GRID-LOCATOR,
    // NAME, OPERATORS, ADDRESS-CITY, ADDRESS-POSTALCODE).
    static void scanHeaderLine(QStringView line, ConversionState::Station& station);

    // state: the log's header values; contest: the table's row of its
    // contest, or null. record is the writer the fields are made with.
    Adif3StationFields(const ConversionState& state, const Contest* contest, Adif3Record& record);

    // The station's fields after the exchange of the line laid out in layout,
    // but those the exchange wrote itself. Inline: it runs for every record.
    void put(const QsoTokenLayout& layout, Adif3Exchanges::Written written, bool listener,
             Adif3Record& record) {
        using namespace text::literals;
        if (!written.myGrid)
            record.putFields(myGridField_);
        if (!written.myName)
            record.putFields(myNameField_);
        record.putFields(stationFields_);
        if (listener) {
            record.putFields(listenerFields_);
            record.put(u"COMMENT"_sv, layout.receivedCall());
            text::assign(listenerMessage_,
                         {kSwlMessageHead, layout.receivedCall(), kSwlMessageTail});
            record.put(u"QSLMSG"_sv, listenerMessage_);
        } else {
            record.put(u"STATION_CALLSIGN"_sv, layout.sentCall());
            record.putFields(hamClosing_);
        }
    }

private:
    static constexpr QStringView kHamMessage = u"TNX For QSO TU 73!.";
    static constexpr QStringView kSwlMessageHead = u"You WKD with ";
    static constexpr QStringView kSwlMessageTail = u". PSE QSL TU 73!.";

    // As fixedFields made them.
    QString myGridField_;
    QString myNameField_;
    QString stationFields_;
    QString hamClosing_;
    QString listenerFields_;
    QString listenerMessage_;
};

} // namespace ravenquay
