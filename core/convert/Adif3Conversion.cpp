#include "Adif3Conversion.h"

#include "AdifBands.h"
#include "AdifModes.h"
#include "ExchangeShapes.h"
#include "Failure.h"
#include "ModeTable.h"
#include "Text.h"
#include "Version.h"

#include <QDate>

#include <algorithm>

namespace ravenquay {

namespace {

constexpr QStringView kHamMessage = u"TNX For QSO TU 73!.";
constexpr QStringView kSwlMessageHead = u"You WKD with ";
constexpr QStringView kSwlMessageTail = u". PSE QSL TU 73!.";

int digitsValue(QStringView s) {
    int v = 0;
    for (const QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// yyyymmdd of a real day since 1930: what strict readers take as a date.
bool isAdifDate(QStringView s) {
    if (s.size() != 8 || !ExchangeShapes::isWholeNumber(s))
        return false;
    const int year = digitsValue(s.first(4));
    return year >= 1930 &&
           QDate(year, digitsValue(s.sliced(4, 2)), digitsValue(s.sliced(6, 2))).isValid();
}

// hhmm or hhmmss of a real time of day.
bool isAdifTime(QStringView s) {
    if ((s.size() != 4 && s.size() != 6) || !ExchangeShapes::isWholeNumber(s))
        return false;
    return digitsValue(s.first(2)) < 24 && digitsValue(s.sliced(2, 2)) < 60 &&
           (s.size() == 4 || digitsValue(s.sliced(4, 2)) < 60);
}

// The frequency column as megahertz in buffer, or the band of a designator;
// throws Failure for anything else.
struct Frequencies {
    QStringView freq;
    QStringView band;
};
Frequencies readFrequency(QStringView column, Frequency::Buffer& buffer) {
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return {{}, band};
    const QStringView mhz = Frequency::megahertz(column, buffer);
    return {mhz, AdifBands::bandOf(mhz)};
}

} // namespace

Adif3Conversion::Adif3Conversion(const ConversionState& state, const ModeTable& modes,
                                 ConversionOptions options, QDateTime created)
    : state_(state), modes_(modes), options_(options), created_(std::move(created)) {
    const auto ascii = [this](QStringView value) {
        return AsciiTransliterator::isPrintableAscii(value) ? value.toString()
                                                            : ascii_.toAscii(value);
    };
    QString message;
    text::assign(message, {state_.contestname, u".", kHamMessage});
    hamMessage_ = ascii(message);
    contest_ = ascii(state_.contestname);
    operator_ = ascii(state_.call);
}

void Adif3Conversion::run(const LineList& input, ConversionState& state, const ModeTable& modes,
                          ConversionOptions options, const QDateTime& created, LineList& output) {
    output.clear();
    constexpr qsizetype kRecordOverhead = 160;
    output.reserve(input.size() + 6, 3 * input.characters() + kRecordOverhead * input.size());
    ConversionRun::ScanHeader(input, state);
    Adif3Conversion conversion(state, modes, options, created);
    conversion.writeHeader(output);
    for (qsizetype i = 0; i < input.size(); ++i)
        conversion.convertLine(input.at(i), output);
}

void Adif3Conversion::writeHeader(LineSink& out) {
    out.addLine(u"# Ravenquay");
    const auto field = [this, &out](QStringView tag, QStringView value) {
        used_ = 0;
        put(tag, value);
        out.addLine(QStringView(record_.constData(), used_));
    };
    field(u"ADIF_VER", kAdifVersion);
    field(u"PROGRAMID", u"Ravenquay");
    field(u"PROGRAMVERSION", QString::fromLatin1(kFileVersion));
    field(u"CREATED_TIMESTAMP", created_.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
    out.addLine(u"<EOH>");
}

void Adif3Conversion::checkLine(QStringView line) {
    if (!ConversionRun::isQsoLine(line))
        return;
    const QStringView column = QsoTokenLayout::frequencyColumn(line);
    if (AdifBands::designatorBand(column).isEmpty() && !Frequency::isValid(column))
        throw Failure(Frequency::invalidMessage(column));
}

// Where the next size characters of the record go; the record grows in large
// steps, so that a line costs no allocation once it has grown.
inline char16_t* Adif3Conversion::room(qsizetype size) {
    if (used_ + size > record_.size()) [[unlikely]]
        record_.resize(std::max(2 * record_.size(), used_ + size + 512));
    char16_t* out = reinterpret_cast<char16_t*>(record_.data()) + used_;
    used_ += size;
    return out;
}

void Adif3Conversion::put(QStringView tag, QStringView value) {
    if (!AsciiTransliterator::isPrintableAscii(value))
        putAscii(tag, value);
    else
        putPlain(tag, value);
}

void Adif3Conversion::putPlain(QStringView tag, QStringView value) {
    if (value.isEmpty())
        return;
    const qsizetype n = value.size();
    const qsizetype digits = n < 10 ? 1 : n < 100 ? 2 : text::decimalLength(n);
    char16_t* out = room(tag.size() + digits + n + 3);
    *out++ = u'<';
    out = text::copyUnits(out, tag);
    *out++ = u':';
    out = text::writeDecimal(out, value.size());
    *out++ = u'>';
    text::copyUnits(out, value);
}

const AdifModes::Entry& Adif3Conversion::adifMode(QStringView code) {
    for (int i = 0; i < modeAnswerCount_; ++i)
        if (text::equals(modeAnswers_[i].code, code))
            return modeAnswers_[i].entry;
    ModeAnswer& answer = modeAnswers_[nextModeAnswer_];
    nextModeAnswer_ = (nextModeAnswer_ + 1) % static_cast<int>(modeAnswers_.size());
    modeAnswerCount_ = std::min(modeAnswerCount_ + 1, static_cast<int>(modeAnswers_.size()));
    text::assign(answer.code, code);
    answer.entry = AdifModes::find(modes_.modeView(code));
    return answer.entry;
}

void Adif3Conversion::putAscii(QStringView tag, QStringView value) {
    const QString ascii = ascii_.toAscii(value);
    if (!text::trim(ascii).isEmpty())
        put(tag, ascii);
}

QStringView Adif3Conversion::joined(std::span<const QStringView> tokens, QString& buffer) {
    if (tokens.size() == 1)
        return tokens.front();
    buffer.resize(0);
    for (const QStringView t : tokens) {
        if (!buffer.isEmpty())
            buffer.append(u' ');
        buffer.append(t);
    }
    return buffer;
}

void Adif3Conversion::convertLine(QStringView line, LineSink& out) {
    if (!ConversionRun::isQsoLine(line))
        return;
    layout_.lay(line, options_.reference);
    const Frequencies f = readFrequency(layout_.frequency(), freqBuffer_);
    const AdifModes::Entry mode = adifMode(layout_.mode());

    QStringView date = layout_.date();
    if (text::indexOf(date, u'-') >= 0) {
        // The first two dashes go, as in the default output.
        dateBuffer_.resize(date.size());
        char16_t* kept = dateBuffer_.data();
        int removed = 0;
        for (const QChar c : date) {
            if (c == u'-' && removed < 2)
                ++removed;
            else
                *kept++ = c.unicode();
        }
        date = QStringView(dateBuffer_.data(), kept);
    }

    const bool listener = options_.listener;
    used_ = 0;
    put(u"CALL", listener ? layout_.sentCall() : layout_.receivedCall());
    // Dates, times, numbers and names from the tables are ASCII already.
    if (isAdifDate(date))
        putPlain(u"QSO_DATE", date);
    if (isAdifTime(layout_.time()))
        putPlain(u"TIME_ON", layout_.time());
    putPlain(u"BAND", f.band);
    putPlain(u"FREQ", f.freq);
    putPlain(u"MODE", mode.mode);
    putPlain(u"SUBMODE", mode.submode);
    putExchanges();
    if (listener) {
        putPlain(u"STATION_CALLSIGN", operator_);
        putPlain(u"CONTEST_ID", contest_);
        putPlain(u"SWL", u"Y");
        put(u"COMMENT", layout_.receivedCall());
        text::assign(listenerMessage_, {kSwlMessageHead, layout_.receivedCall(), kSwlMessageTail});
        put(u"QSLMSG", listenerMessage_);
    } else {
        put(u"STATION_CALLSIGN", layout_.sentCall());
        putPlain(u"CONTEST_ID", contest_);
        putPlain(u"QSLMSG", hamMessage_);
    }
    char16_t* end = room(5);
    for (const char16_t c : {u'<', u'E', u'O', u'R', u'>'})
        *end++ = c;
    out.addLine(QStringView(record_.constData(), used_));
}

// The exchange of each side: a leading report, then the rest as text, as a
// number when it is one, and the locator it holds. In listener mode the heard
// station's exchange is the one received; its correspondent's locator is
// nobody's here, so it is left out.
void Adif3Conversion::putExchanges() {
    std::span<const QStringView> mine = layout_.sentExchange();
    std::span<const QStringView> theirs = layout_.receivedExchange();
    if (options_.listener)
        std::swap(mine, theirs);

    // A report is told from a serial number or a zone by its shape on both
    // sides, with the same length, one of them a full-strength 59, 599 or 5NN;
    // a side alone needs the full-strength report.
    const auto shaped = [](std::span<const QStringView> e) {
        return !e.empty() && ExchangeShapes::isReport(e.front());
    };
    const auto full = [](std::span<const QStringView> e) {
        return !e.empty() && ExchangeShapes::isFullReport(e.front());
    };
    const bool reports = !mine.empty() && !theirs.empty()
                             ? shaped(mine) && shaped(theirs) &&
                                   mine.front().size() == theirs.front().size() &&
                                   (full(mine) || full(theirs))
                             : full(mine) || full(theirs);
    const bool mineReport = reports && shaped(mine);
    const bool theirReport = reports && shaped(theirs);
    if (mineReport)
        putPlain(u"RST_SENT", mine.front());
    if (theirReport)
        putPlain(u"RST_RCVD", theirs.front());
    const std::span<const QStringView> myRest = mineReport ? mine.subspan(1) : mine;
    const std::span<const QStringView> theirRest = theirReport ? theirs.subspan(1) : theirs;

    if (myRest.size() == 1 && ExchangeShapes::isWholeNumber(myRest.front()))
        putPlain(u"STX", myRest.front());
    if (theirRest.size() == 1 && ExchangeShapes::isWholeNumber(theirRest.front()))
        putPlain(u"SRX", theirRest.front());
    if (!myRest.empty())
        put(u"STX_STRING", joined(myRest, sentText_));
    if (!theirRest.empty())
        put(u"SRX_STRING", joined(theirRest, receivedText_));

    const auto locatorOf = [](std::span<const QStringView> rest) {
        QStringView found;
        for (const QStringView t : rest) {
            if (!ExchangeShapes::isLocator(t))
                continue;
            if (!found.isEmpty())
                return QStringView();
            found = t;
        }
        return found;
    };
    if (!options_.listener)
        putPlain(u"MY_GRIDSQUARE", locatorOf(myRest));
    putPlain(u"GRIDSQUARE", locatorOf(theirRest));
}

} // namespace ravenquay
