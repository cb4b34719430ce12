// Adif3StationFields: the station's header values read, and the fields made of them once.
#include "Adif3StationFields.h"

#include "ExchangeShapes.h"
#include "Text.h"

#include <QStringList>

namespace ravenquay {

using namespace text::literals;

// Collects the station's values from header lines into the conversion state, then turns the
// finished set into ready-made ADIF fields that put copies into records. Scanning has to be
// complete before the constructor runs, because the fields are built once and a later change to
// the state does not reach them. A repeated single-value tag replaces the value before it, while
// OPERATORS lines add up, each list joined on with a space.
void Adif3StationFields::scanHeaderLine(QStringView line, ConversionState::Station& station) {
    const QStringView tag = text::tagOf(line);
    // ADDRESS-POSTALCODE, the longest tag handled, has 18 characters, so a longer tag is turned
    // away before any comparison.
    if (tag.isEmpty() || tag.size() > 18)
        return;
    if (text::equals(tag, u"GRID-LOCATOR"_sv))
        text::assign(station.grid, text::trim(text::valueOf(line)));
    else if (text::equals(tag, u"NAME"_sv))
        text::assign(station.name, text::valueOf(line));
    else if (text::equals(tag, u"OPERATORS"_sv))
        station.operators += u' ' + text::valueOf(line).toString();
    else if (text::equals(tag, u"ADDRESS-CITY"_sv))
        text::assign(station.city, text::valueOf(line));
    else if (text::equals(tag, u"ADDRESS-POSTALCODE"_sv))
        text::assign(station.postalCode, text::valueOf(line));
}

Adif3StationFields::Adif3StationFields(const ConversionState& state, const Contest* contest,
                                       Adif3Record& record) {
    const auto ascii = [&record](QStringView value) { return record.ascii(value); };
    // The header values are the same for every record: their fields are made
    // once, in ASCII; an empty value is not written.
    QString message;
    text::assign(message, {state.contestname, u"."_sv, kHamMessage});
    const QString hamMessage = ascii(message);
    // The table's id goes in as it stands; without a row, or with an empty id, the log's own
    // contest name stands in, made ASCII first.
    const QString contestId =
        contest && !contest->adifId.isEmpty() ? contest->adifId : ascii(state.contestname);
    const ConversionState::Station& station = state.station;
    // The scan puts a space before each list, so the text begins with one; skipping empty parts
    // keeps that from counting as an operator.
    const QStringList operators = station.operators.split(u' ', Qt::SkipEmptyParts);
    // OPERATOR needs exactly one name: "AA1A" gives the field, while "AA1A BB2B" or a lone "@AA1A"
    // leaves it empty and so unwritten.
    const QString stationOperator = operators.size() == 1 && !operators.front().startsWith(u'@')
                                        ? ascii(operators.front())
                                        : QString();
    myGridField_ =
        record.fixedFields({{u"MY_GRIDSQUARE"_sv,
                             ExchangeShapes::isLocator(station.grid) ? station.grid : QString()}});
    myNameField_ = record.fixedFields({{u"MY_NAME"_sv, ascii(station.name.trimmed())}});
    stationFields_ =
        record.fixedFields({{u"MY_CITY"_sv, ascii(station.city.trimmed())},
                            {u"MY_POSTAL_CODE"_sv, ascii(station.postalCode.trimmed())},
                            {u"OPERATOR"_sv, stationOperator}});
    hamClosing_ = record.fixedFields({{u"CONTEST_ID"_sv, contestId}, {u"QSLMSG"_sv, hamMessage}});
    listenerFields_ = record.fixedFields({{u"STATION_CALLSIGN"_sv, ascii(state.call)},
                                          {u"CONTEST_ID"_sv, contestId},
                                          {u"SWL"_sv, u"Y"_sv}});
}

} // namespace ravenquay
