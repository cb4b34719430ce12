// ConversionRun: the header lines, then a record line for each QSO line, in log order.
#include "ConversionRun.h"

#include "Failure.h"
#include "Frequency.h"
#include "HugePages.h"
#include "ModeTable.h"
#include "QsoLineParser.h"
#include "Text.h"

#include <cstring>

namespace ravenquay {

namespace {

constexpr QStringView kHamMessage = u"TNX For QSO TU 73!.";
constexpr QStringView kSwlMessageHead = u"You WKD with ";
constexpr QStringView kSwlMessageTail = u". PSE QSL TU 73!.";

struct Field {
    QStringView tag;
    QStringView value;
};

// Appends "<TAG:length>value" for every field, then end: the size is worked
// out first, so that the record grows once and is written in place.
void appendFields(QString& adi, std::initializer_list<Field> fields, QStringView end = {}) {
    qsizetype total = end.size();
    for (const Field& f : fields)
        total += f.tag.size() + text::decimalLength(f.value.size()) + f.value.size() + 3;
    const qsizetype used = adi.size();
    adi.resize(used + total);
    HugePages::advise(adi.constData() + used, total * qsizetype{sizeof(QChar)});
    char16_t* out = reinterpret_cast<char16_t*>(adi.data()) + used;
    for (const Field& f : fields) {
        *out++ = u'<';
        out = text::copyUnits(out, f.tag);
        *out++ = u':';
        out = text::writeDecimal(out, f.value.size());
        *out++ = u'>';
        out = text::copyUnits(out, f.value);
    }
    text::copyUnits(out, end);
}

} // namespace

ConversionRun::ConversionRun(ConversionState& state, const ModeTable& modes,
                             ConversionOptions options)
    : state_(state), modes_(modes), options_(options) {}

void ConversionRun::scanHeaderLine(QStringView line, ConversionState& state) {
    const QStringView tag = text::tagOf(line);
    if (text::equals(tag, u"CALLSIGN"))
        text::assign(state.call, text::valueOf(line));
    else if (text::equals(tag, u"CONTEST"))
        text::assign(state.contestname, text::valueOf(line));
}

void ConversionRun::ScanHeader(const LineList& input, ConversionState& state) {
    for (qsizetype i = 0; i < input.size(); ++i)
        scanHeaderLine(input.at(i), state);
}

void ConversionRun::WriteAdifHeader(LineSink& out) {
    out.addLine(u"# Ravenquay");
    out.addLine(u"#");
    out.addLine(u"<PROGRAMID:9>Ravenquay");
    out.addLine(u"<PROGRAMVERSION:3>1.0");
    out.addLine(u"<ADIF_VER:3>2.0");
    out.addLine(u"<EOH>");
}

bool ConversionRun::isQsoLine(QStringView line) {
    const QStringView tag = text::tagOf(line);
    return text::equals(tag, u"QSO") || text::equals(tag, u"X-QSO");
}

void ConversionRun::checkLine(QStringView line) {
    if (!isQsoLine(line))
        return;
    const QStringView khz = QsoLineParser::frequencyText(line);
    if (!Frequency::isValid(khz))
        throw Failure(Frequency::invalidMessage(khz));
}

void ConversionRun::convertLine(QStringView line, LineSink& out) {
    // Every line starts a record: the message is reset and the OPERATOR field
    // written, whether or not the line turns out to be a QSO line.
    if (options_.listener)
        text::assign(state_.qslmsgswl, kSwlMessageHead);
    else
        text::assign(state_.qslmsgham, kHamMessage);
    state_.adi.resize(0);
    appendFields(state_.adi, {{u"OPERATOR", state_.call}});

    if (!isQsoLine(line))
        return;
    QsoLineParser::ParseQsoLine(line, options_.listener ? TailRule::Listener : TailRule::Normal,
                                options_.reference, modes_, fields_);
    if (options_.listener)
        text::assign(state_.qslmsgswl, {kSwlMessageHead, fields_.rcvdcall, kSwlMessageTail});
    else
        text::assign(state_.qslmsgham, {state_.contestname, u".", kHamMessage});
    ComposeRecord(fields_);
    out.addLine(state_.adi);
}

void ConversionRun::ComposeRecord(const QsoFieldViews& f) {
    if (options_.listener)
        appendFields(state_.adi,
                     {{u"CALL", f.sentcall},
                      {u"QSO_DATE", f.date},
                      {u"TIME_ON", f.time},
                      {u"FREQ", f.freq},
                      {u"MODE", f.mode},
                      {u"RST_SENT", f.rcvdrst},
                      {u"STX", f.rcvdexch},
                      {u"RST_RCVD", f.sentrst},
                      {u"SRX", f.sentexch},
                      {u"COMMENT", f.rcvdcall},
                      {u"QSLMSG", state_.qslmsgswl}},
                     u"<EOR>");
    else
        appendFields(state_.adi,
                     {{u"CALL", f.rcvdcall},
                      {u"QSO_DATE", f.date},
                      {u"TIME_ON", f.time},
                      {u"FREQ", f.freq},
                      {u"MODE", f.mode},
                      {u"RST_SENT", f.sentrst},
                      {u"STX", f.sentexch},
                      {u"RST_RCVD", f.rcvdrst},
                      {u"SRX", f.rcvdexch},
                      {u"QSLMSG", state_.qslmsgham}},
                     u"<EOR>");
}

void ConversionRun::run(const LineList& input, ConversionState& state, const ModeTable& modes,
                        ConversionOptions options, LineList& output) {
    output.clear();
    // A record is about two and a half times its QSO line: reserved once (and
    // on huge pages) the list never moves while it fills.
    constexpr qsizetype kRecordOverhead = 64;
    output.reserve(input.size() + 6, 3 * input.characters() + kRecordOverhead * input.size());
    ScanHeader(input, state);
    WriteAdifHeader(output);
    ConversionRun conversion(state, modes, options);
    for (qsizetype i = 0; i < input.size(); ++i)
        conversion.convertLine(input.at(i), output);
}

} // namespace ravenquay
