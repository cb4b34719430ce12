/*
 * Turns the lines of a Cabrillo log into ADIF records, one for each QSO line. The header scan must
 * go over the whole input first, because every record carries the call and many the contest name
 * it stores in ConversionState. convertLine() then parses a line into fields_, builds the record
 * in the state's adi buffer and passes it to the sink. run() does all of this on lists in memory,
 * while the static steps let other callers stream.
 */
#include "ConversionRun.h"

#include "ModeTable.h"
#include "QsoLineParser.h"
#include "Text.h"

namespace ravenquay {

namespace {

constexpr QStringView kHamMessage = u"TNX For QSO TU 73!.";
constexpr QStringView kSwlMessageHead = u"You WKD with ";
constexpr QStringView kSwlMessageTail = u". PSE QSL TU 73!.";

// The number is the length of the value, which tells an ADIF reader where it ends: MODE with "CW"
// gives <MODE:2>CW. An empty value is still written, with length 0.
void appendField(QString& adi, QStringView tag, QStringView value) {
    adi.append(u'<');
    adi.append(tag);
    adi.append(u':');
    text::appendDecimal(adi, value.size());
    adi.append(u'>');
    adi.append(value);
}

} // namespace

ConversionRun::ConversionRun(ConversionState& state, const ModeTable& modes,
                             ConversionOptions options)
    : state_(state), modes_(modes), options_(options) {}

// A later line with the same tag replaces the value of an earlier one. Other lines leave the state
// as it is.
void ConversionRun::scanHeaderLine(QStringView line, ConversionState& state) {
    const QStringView tag = text::tagOf(line);
    if (tag == u"CALLSIGN")
        text::assign(state.call, text::valueOf(line));
    else if (tag == u"CONTEST")
        text::assign(state.contestname, text::valueOf(line));
}

void ConversionRun::ScanHeader(const LineList& input, ConversionState& state) {
    for (qsizetype i = 0; i < input.size(); ++i)
        scanHeaderLine(input.at(i), state);
}

// The lengths are written by hand: 9 for "Ravenquay", 3 for "1.0" and "2.0". Change a value and
// its number together, or readers cut it in the wrong place.
void ConversionRun::WriteAdifHeader(LineSink& out) {
    out.addLine(u"# Ravenquay");
    out.addLine(u"#");
    out.addLine(u"<PROGRAMID:9>Ravenquay");
    out.addLine(u"<PROGRAMVERSION:3>1.0");
    out.addLine(u"<ADIF_VER:3>2.0");
    out.addLine(u"<EOH>");
}

// X-QSO lines become records just like QSO lines.
bool ConversionRun::isQsoLine(QStringView line) {
    const QStringView tag = text::tagOf(line);
    return tag == u"QSO" || tag == u"X-QSO";
}

void ConversionRun::convertLine(QStringView line, LineSink& out) {
    // Every line starts a record: the message is reset and the OPERATOR field
    // written, whether or not the line turns out to be a QSO line.
    if (options_.listener)
        text::assign(state_.qslmsgswl, kSwlMessageHead);
    else
        text::assign(state_.qslmsgham, kHamMessage);
    // Empties the text but, unlike clear(), can keep the buffer for the next record.
    state_.adi.resize(0);
    appendField(state_.adi, u"OPERATOR", state_.call);

    // Nothing goes to the sink for other lines, though adi and the message have already been reset
    // in the caller's state.
    if (!isQsoLine(line))
        return;
    QsoLineParser::ParseQsoLine(line, options_.listener ? TailRule::Listener : TailRule::Normal,
                                options_.reference, modes_, fields_);
    if (options_.listener) {
        state_.qslmsgswl.append(fields_.rcvdcall);
        state_.qslmsgswl.append(kSwlMessageTail);
    } else {
        // The dot goes in first so that it ends up after the name: contest "CQ-WW-CW" gives
        // "CQ-WW-CW.TNX For QSO TU 73!."
        state_.qslmsgham.prepend(u'.');
        state_.qslmsgham.prepend(state_.contestname);
    }
    ComposeRecord(fields_);
    out.addLine(state_.adi);
}

// Adds to the OPERATOR field already in adi, and needs the QSL message finished beforehand. For a
// listener the station heard is the sending one, so sentcall becomes CALL, the sent and received
// reports and exchanges change places, and the other station goes into COMMENT.
void ConversionRun::ComposeRecord(const QsoFields& f) {
    QString& adi = state_.adi;
    if (options_.listener) {
        appendField(adi, u"CALL", f.sentcall);
        appendField(adi, u"QSO_DATE", f.date);
        appendField(adi, u"TIME_ON", f.time);
        appendField(adi, u"FREQ", f.freq);
        appendField(adi, u"MODE", f.mode);
        appendField(adi, u"RST_SENT", f.rcvdrst);
        appendField(adi, u"STX", f.rcvdexch);
        appendField(adi, u"RST_RCVD", f.sentrst);
        appendField(adi, u"SRX", f.sentexch);
        appendField(adi, u"COMMENT", f.rcvdcall);
        appendField(adi, u"QSLMSG", state_.qslmsgswl);
    } else {
        appendField(adi, u"CALL", f.rcvdcall);
        appendField(adi, u"QSO_DATE", f.date);
        appendField(adi, u"TIME_ON", f.time);
        appendField(adi, u"FREQ", f.freq);
        appendField(adi, u"MODE", f.mode);
        appendField(adi, u"RST_SENT", f.sentrst);
        appendField(adi, u"STX", f.sentexch);
        appendField(adi, u"RST_RCVD", f.rcvdrst);
        appendField(adi, u"SRX", f.rcvdexch);
        appendField(adi, u"QSLMSG", state_.qslmsgham);
    }
    adi.append(u"<EOR>");
}

// output is emptied before input is read, so the two must be different lists. The state keeps the
// header values and the last line's buffers afterwards.
void ConversionRun::run(const LineList& input, ConversionState& state, const ModeTable& modes,
                        ConversionOptions options, LineList& output) {
    output.clear();
    ScanHeader(input, state);
    WriteAdifHeader(output);
    ConversionRun conversion(state, modes, options);
    for (qsizetype i = 0; i < input.size(); ++i)
        conversion.convertLine(input.at(i), output);
}

} // namespace ravenquay
