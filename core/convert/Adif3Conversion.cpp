// Adif3Conversion: a QSO line's fields and exchange written as the ADIF 3 fields that hold them.
#include "Adif3Conversion.h"

#include "AdifBands.h"
#include "AdifModes.h"
#include "AdifValues.h"
#include "ExchangeShapes.h"
#include "Failure.h"
#include "ModeTable.h"
#include "RavenquayFields.h"
#include "Text.h"
#include "TokenKind.h"
#include "Version.h"

#include <QDate>

#include <algorithm>

namespace ravenquay {

using namespace text::literals;

namespace {

constexpr QStringView kHamMessage = u"TNX For QSO TU 73!.";
constexpr QStringView kSwlMessageHead = u"You WKD with ";
constexpr QStringView kSwlMessageTail = u". PSE QSL TU 73!.";

// The tag of one side; both are views whose lengths are known at compile time.
constexpr QStringView tagFor(bool mine, QStringView myTag, QStringView theirTag) noexcept {
    return mine ? myTag : theirTag;
}

// "DX" for a state or section: a station outside the lists.
constexpr bool isDx(QStringView token) noexcept {
    return token.size() == 2 && (token[0] == u'D' || token[0] == u'd') &&
           (token[1] == u'X' || token[1] == u'x');
}

// yyyymmdd of a real day since 1930: what strict readers take as a date.
bool isAdifDate(QStringView s) {
    if (s.size() != 8 || !ExchangeShapes::isWholeNumber(s))
        return false;
    const int year = TokenKinds::number(s.first(4));
    return year >= 1930 &&
           QDate(year, TokenKinds::number(s.sliced(4, 2)), TokenKinds::number(s.sliced(6, 2)))
               .isValid();
}

// hhmm or hhmmss of a real time of day.
bool isAdifTime(QStringView s) {
    if ((s.size() != 4 && s.size() != 6) || !ExchangeShapes::isWholeNumber(s))
        return false;
    return TokenKinds::number(s.first(2)) < 24 && TokenKinds::number(s.sliced(2, 2)) < 60 &&
           (s.size() == 4 || TokenKinds::number(s.sliced(4, 2)) < 60);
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
                                 const ContestTable& contests, ConversionOptions options,
                                 QDateTime created, ConversionReport* report)
    : state_(state), modes_(modes), options_(options), created_(std::move(created)),
      contest_(contests.find(state.contestname)), report_(report) {
    const auto ascii = [this](QStringView value) {
        return AsciiTransliterator::isPrintableAscii(value) ? value.toString()
                                                            : ascii_.toAscii(value);
    };
    // The header values are the same for every record: their fields are made
    // once, in ASCII; an empty value is not written.
    QString message;
    text::assign(message, {state_.contestname, u"."_sv, kHamMessage});
    const QString hamMessage = ascii(message);
    const QString contestId =
        contest_ && !contest_->adifId.isEmpty() ? contest_->adifId : ascii(state_.contestname);
    const ConversionState::Station& station = state_.station;
    const QStringList operators = station.operators.split(u' ', Qt::SkipEmptyParts);
    const QString stationOperator = operators.size() == 1 && !operators.front().startsWith(u'@')
                                        ? ascii(operators.front())
                                        : QString();
    myGridField_ =
        fixedFields({{u"MY_GRIDSQUARE"_sv,
                      ExchangeShapes::isLocator(station.grid) ? station.grid : QString()}});
    myNameField_ = fixedFields({{u"MY_NAME"_sv, ascii(station.name.trimmed())}});
    stationFields_ = fixedFields({{u"MY_CITY"_sv, ascii(station.city.trimmed())},
                                  {u"MY_POSTAL_CODE"_sv, ascii(station.postalCode.trimmed())},
                                  {u"OPERATOR"_sv, stationOperator}});
    hamClosing_ = fixedFields({{u"CONTEST_ID"_sv, contestId}, {u"QSLMSG"_sv, hamMessage}});
    listenerFields_ = fixedFields({{u"STATION_CALLSIGN"_sv, ascii(state_.call)},
                                   {u"CONTEST_ID"_sv, contestId},
                                   {u"SWL"_sv, u"Y"_sv}});
    if (!contest_ && !state_.contestname.trimmed().isEmpty() && report_)
        notInTable_ = contests.notInTable(state_.contestname,
                                          u"the exchange stays in SRX_STRING/STX_STRING"_sv);
    if (contest_)
        for (const ExchangeTemplate& sent : contest_->sent)
            for (const ExchangeTemplate& received : contest_->received)
                counts_.push_back(
                    {static_cast<qsizetype>(sent.size()), static_cast<qsizetype>(received.size())});
}

void Adif3Conversion::run(const LineList& input, ConversionState& state, const ModeTable& modes,
                          const ContestTable& contests, ConversionOptions options,
                          const QDateTime& created, LineList& output, ConversionReport* report) {
    output.clear();
    constexpr qsizetype kRecordOverhead = 160;
    output.reserve(input.size() + 6, 3 * input.characters() + kRecordOverhead * input.size());
    state.station = {};
    for (qsizetype i = 0; i < input.size(); ++i)
        scanHeaderLine(input.at(i), state);
    Adif3Conversion conversion(state, modes, contests, options, created, report);
    conversion.writeHeader(output);
    for (qsizetype i = 0; i < input.size(); ++i)
        conversion.convertLine(input.at(i), output);
}

void Adif3Conversion::scanHeaderLine(QStringView line, ConversionState& state) {
    ConversionRun::scanHeaderLine(line, state);
    const QStringView tag = text::tagOf(line);
    if (tag.isEmpty() || tag.size() > 18)
        return;
    ConversionState::Station& station = state.station;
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

void Adif3Conversion::writeHeader(LineSink& out) {
    out.addLine(u"# Ravenquay"_sv);
    const auto field = [this, &out](QStringView tag, QStringView value) {
        used_ = 0;
        put(tag, value);
        out.addLine(QStringView(record_.data(), used_));
    };
    field(u"ADIF_VER"_sv, kAdifVersion);
    field(u"PROGRAMID"_sv, u"Ravenquay"_sv);
    field(u"PROGRAMVERSION"_sv, QString::fromLatin1(kFileVersion));
    field(u"CREATED_TIMESTAMP", created_.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
    out.addLine(u"<EOH>"_sv);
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
    if (used_ + size > static_cast<qsizetype>(record_.size())) [[unlikely]]
        record_.resize(std::max(2 * record_.size(), static_cast<size_t>(used_ + size + 512)));
    char16_t* out = record_.data() + used_;
    used_ += size;
    return out;
}

// Fields the same in every record, written once here and copied whole.
QString
Adif3Conversion::fixedFields(std::initializer_list<std::pair<QStringView, QStringView>> fields) {
    used_ = 0;
    for (const auto& [tag, value] : fields)
        putPlain(tag, value);
    return QStringView(record_.data(), used_).toString();
}

void Adif3Conversion::putFields(QStringView fields) {
    text::copyUnits(room(fields.size()), fields);
}

void Adif3Conversion::put(QStringView tag, QStringView value) {
    if (!AsciiTransliterator::isPrintableAscii(value))
        putAscii(tag, value);
    else
        putPlain(tag, value);
}

void Adif3Conversion::putPlain(QStringView tag, QStringView value, char16_t type) {
    if (value.isEmpty())
        return;
    const qsizetype n = value.size();
    const qsizetype digits = n < 10 ? 1 : n < 100 ? 2 : text::decimalLength(n);
    char16_t* out = room(tag.size() + digits + n + (type ? 5 : 3));
    *out++ = u'<';
    out = text::copyUnits(out, tag);
    *out++ = u':';
    out = text::writeDecimal(out, value.size());
    if (type) {
        *out++ = u':';
        *out++ = type;
    }
    *out++ = u'>';
    text::copyUnits(out, value);
}

void Adif3Conversion::putApplication(QStringView tag, char16_t type, QStringView value) {
    QString
        ascii; // a copy only for text outside printable ASCII, which no Cabrillo log should hold
    if (!AsciiTransliterator::isPrintableAscii(value)) {
        ascii = ascii_.toAscii(value);
        value = text::trim(ascii);
    }
    QVarLengthArray<char16_t, 32> upper(value.size());
    std::transform(value.begin(), value.end(), upper.begin(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
    });
    putPlain(tag, QStringView(upper.constData(), upper.size()), type);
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

// The tokens with a space between them. Tokens hold no white space, so the
// value is printable ASCII when each token is: then it goes straight into the
// record, without a copy.
void Adif3Conversion::putJoined(QStringView tag, std::span<const QStringView> tokens,
                                QString& buffer) {
    if (tokens.size() == 1)
        return put(tag, tokens.front());
    qsizetype n = static_cast<qsizetype>(tokens.size()) - 1;
    bool plain = true;
    for (const QStringView t : tokens) {
        n += t.size();
        plain = plain && AsciiTransliterator::isPrintableAscii(t);
    }
    if (!plain) {
        buffer.resize(0);
        for (const QStringView t : tokens) {
            if (!buffer.isEmpty())
                buffer.append(u' ');
            buffer.append(t);
        }
        return put(tag, buffer);
    }
    const qsizetype digits = n < 10 ? 1 : n < 100 ? 2 : text::decimalLength(n);
    char16_t* out = room(tag.size() + digits + n + 3);
    *out++ = u'<';
    out = text::copyUnits(out, tag);
    *out++ = u':';
    out = text::writeDecimal(out, n);
    *out++ = u'>';
    out = text::copyUnits(out, tokens.front());
    for (const QStringView t : tokens.subspan(1)) {
        *out++ = u' ';
        out = text::copyUnits(out, t);
    }
}

void Adif3Conversion::warn(QString text) {
    if (report_)
        report_->warn(lineNumber_, std::move(text));
}

QStringView Adif3Conversion::adifDate(QStringView date) {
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
    return date;
}

void Adif3Conversion::putExchangesAndStation(bool xQso, bool unmappedMode) {
    const bool listener = options_.listener;
    myNameWritten_ = false;
    myGridWritten_ = false;
    if (contest_)
        putContestExchanges();
    else
        putExchanges();
    if (!myGridWritten_)
        putFields(myGridField_);
    if (!myNameWritten_)
        putFields(myNameField_);
    putFields(stationFields_);
    if (listener) {
        putFields(listenerFields_);
        put(u"COMMENT"_sv, layout_.receivedCall());
        text::assign(listenerMessage_, {kSwlMessageHead, layout_.receivedCall(), kSwlMessageTail});
        put(u"QSLMSG"_sv, listenerMessage_);
    } else {
        put(u"STATION_CALLSIGN"_sv, layout_.sentCall());
        putFields(hamClosing_);
    }
    // What ADIF has no field for, kept for the way back to Cabrillo.
    if (xQso)
        putApplication(kXQsoField, u'B', u"Y"_sv);
    if (unmappedMode)
        putApplication(kModeField, u'S', layout_.mode());
    putApplication(kTransmitterField, u'N', layout_.transmitter());
    putFields(u"<EOR>"_sv);
}

void Adif3Conversion::convertLine(QStringView line, LineSink& out) {
    ++lineNumber_;
    const QStringView tag = text::tagOf(line);
    const bool xQso = text::equals(tag, u"X-QSO"_sv);
    if (!xQso && !text::equals(tag, u"QSO"_sv))
        return;
    if (!notInTable_.isEmpty()) {
        report_->warnOnce(lineNumber_, std::move(notInTable_));
        notInTable_.clear();
    }
    if (contest_)
        layout_.lay(line, options_.reference, counts_);
    else
        layout_.lay(line, options_.reference);
    const Frequencies f = readFrequency(layout_.frequency(), freqBuffer_);
    const AdifModes::Entry mode = adifMode(layout_.mode());
    const bool unmappedMode = mode.mode.isEmpty() && !layout_.mode().isEmpty();
    if (report_ && unmappedMode)
        report_->unmappedMode(lineNumber_, layout_.mode());

    const QStringView date = adifDate(layout_.date());

    const bool listener = options_.listener;
    used_ = 0;
    const QStringView call = listener ? layout_.sentCall() : layout_.receivedCall();
    put(u"CALL"_sv, call);
    if (call.isEmpty())
        warn(QStringLiteral("no received call"));
    // Dates, times, numbers and names from the tables are ASCII already.
    if (isAdifDate(date))
        putPlain(u"QSO_DATE"_sv, date);
    else
        warn(QStringLiteral("'%1' is no real date").arg(layout_.date()));
    if (isAdifTime(layout_.time()))
        putPlain(u"TIME_ON"_sv, layout_.time());
    else
        warn(QStringLiteral("'%1' is no real time").arg(layout_.time()));
    putPlain(u"BAND"_sv, f.band);
    putPlain(u"FREQ"_sv, f.freq);
    putPlain(u"MODE"_sv, mode.mode);
    putPlain(u"SUBMODE"_sv, mode.submode);
    putExchangesAndStation(xQso, unmappedMode);
    out.addLine(QStringView(record_.data(), used_));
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
        putPlain(u"RST_SENT"_sv, mine.front());
    if (theirReport)
        putPlain(u"RST_RCVD"_sv, theirs.front());
    const std::span<const QStringView> myRest = mineReport ? mine.subspan(1) : mine;
    const std::span<const QStringView> theirRest = theirReport ? theirs.subspan(1) : theirs;

    if (myRest.size() == 1 && ExchangeShapes::isWholeNumber(myRest.front()))
        putPlain(u"STX"_sv, myRest.front());
    if (theirRest.size() == 1 && ExchangeShapes::isWholeNumber(theirRest.front()))
        putPlain(u"SRX"_sv, theirRest.front());
    if (!myRest.empty())
        putJoined(u"STX_STRING"_sv, myRest, sentText_);
    if (!theirRest.empty())
        putJoined(u"SRX_STRING"_sv, theirRest, receivedText_);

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
    if (!options_.listener) {
        const QStringView myLocator = locatorOf(myRest);
        putPlain(u"MY_GRIDSQUARE"_sv, myLocator);
        myGridWritten_ = !myLocator.isEmpty();
    }
    putPlain(u"GRIDSQUARE"_sv, locatorOf(theirRest));
}

void Adif3Conversion::putNumber(QStringView tag, int value) {
    // An int takes at most 11 units; the rest is room that GCC's bounds check
    // wants to see for the fixed-size moves of the record writer.
    char16_t digits[32];
    char16_t* end = text::writeDecimal(digits, value);
    putPlain(tag, QStringView(digits, end));
}

void Adif3Conversion::putUpper(QStringView tag, QStringView value) {
    char16_t upper[16];
    if (value.size() > 16 || !AsciiTransliterator::isPrintableAscii(value))
        return put(tag, value);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value[i].unicode();
        upper[i] = u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
    }
    putPlain(tag, QStringView(upper, value.size()));
}

// For a contest in the table: each side's exchange as its template's tokens,
// the whole of it kept as text. A side that fits no alternative is reported
// and the line gets no typed field.
void Adif3Conversion::putContestExchanges() {
    std::span<const QStringView> sent = layout_.sentExchange();
    std::span<const QStringView> received = layout_.receivedExchange();
    // Where the tokens fit several alternatives, the one for where the station is.
    const QStringView sentPlace =
        contest_->sentPlaces.empty() ? QStringView() : contest_->placeOf(layout_.sentCall());
    const QStringView receivedPlace = contest_->receivedPlaces.empty()
                                          ? QStringView()
                                          : contest_->placeOf(layout_.receivedCall());
    const ContestCodes* codes = contest_->codes.get();
    const ExchangeFit::Fit sentFit =
        ExchangeFit::fit(contest_->sent, sent, contest_->sentPlaces, sentPlace, codes);
    const ExchangeFit::Fit receivedFit = ExchangeFit::fit(
        contest_->received, received, contest_->receivedPlaces, receivedPlace, codes);
    // Without a received call the sides are unknown: that warning says enough.
    if (!layout_.receivedCall().isEmpty()) {
        if (sentFit.alternative < 0)
            warn(QStringLiteral("the sent exchange does not fit %1: %2")
                     .arg(state_.contestname, sentFit.problem));
        if (receivedFit.alternative < 0)
            warn(QStringLiteral("the received exchange does not fit %1: %2")
                     .arg(state_.contestname, receivedFit.problem));
    }
    const bool fits = sentFit.alternative >= 0 && receivedFit.alternative >= 0;
    // In listener mode the heard station (the sent side) is the one received.
    const bool listener = options_.listener;
    if (fits) {
        const ExchangeTemplate& sentKinds =
            contest_->sent[static_cast<size_t>(sentFit.alternative)];
        const ExchangeTemplate& receivedKinds =
            contest_->received[static_cast<size_t>(receivedFit.alternative)];
        putTyped(sentKinds, sent, !listener);
        putTyped(receivedKinds, received, listener);
    }
    std::span<const QStringView> mine = listener ? received : sent;
    std::span<const QStringView> theirs = listener ? sent : received;
    if (!mine.empty())
        putJoined(u"STX_STRING"_sv, mine, sentText_);
    if (!theirs.empty())
        putJoined(u"SRX_STRING"_sv, theirs, receivedText_);
}

// The typed fields of one side: mine for the MY_ and sent fields (in listener
// mode only the report and the serial, the correspondent being nobody's
// station), else the received ones.
void Adif3Conversion::putTyped(const ExchangeTemplate& kinds, std::span<const QStringView> tokens,
                               bool mine) {
    const bool correspondent = mine && options_.listener;
    for (size_t i = 0; i < kinds.size() && i < tokens.size(); ++i) {
        const QStringView t = tokens[i];
        switch (kinds[i].kind) {
        case TokenKind::Report:
            putPlain(tagFor(mine, u"RST_SENT"_sv, u"RST_RCVD"_sv), t);
            break;
        case TokenKind::Serial:
            putNumber(tagFor(mine, u"STX"_sv, u"SRX"_sv), TokenKinds::number(t));
            break;
        default:
            break;
        }
        if (correspondent)
            continue;
        switch (kinds[i].kind) {
        case TokenKind::CqZone:
            putNumber(tagFor(mine, u"MY_CQ_ZONE"_sv, u"CQZ"_sv), TokenKinds::number(t));
            break;
        case TokenKind::ItuZone:
            putNumber(tagFor(mine, u"MY_ITU_ZONE"_sv, u"ITUZ"_sv), TokenKinds::number(t));
            break;
        case TokenKind::State:
        case TokenKind::Section:
            // A code of the table's goes in as ADIF's value, or not at all.
            if (const QString v = ExchangeFit::adifValue(kinds[i].kind, t, contest_->codes.get());
                !isDx(t) && !v.isEmpty())
                putUpper(kinds[i].kind == TokenKind::State
                             ? tagFor(mine, u"MY_STATE"_sv, u"STATE"_sv)
                             : tagFor(mine, u"MY_ARRL_SECT"_sv, u"ARRL_SECT"_sv),
                         v);
            break;
        case TokenKind::District:
            if (std::any_of(kinds[i].entities.begin(), kinds[i].entities.end(),
                            [t](int dxcc) { return AdifValues::isSubdivision(dxcc, t); }))
                putUpper(tagFor(mine, u"MY_STATE"_sv, u"STATE"_sv), t);
            break;
        case TokenKind::Name:
            put(tagFor(mine, u"MY_NAME"_sv, u"NAME"_sv), t);
            myNameWritten_ = myNameWritten_ || mine;
            break;
        case TokenKind::Power:
            putNumber(tagFor(mine, u"TX_PWR"_sv, u"RX_PWR"_sv), TokenKinds::watts(t));
            break;
        case TokenKind::Locator:
            putPlain(tagFor(mine, u"MY_GRIDSQUARE"_sv, u"GRIDSQUARE"_sv), t);
            myGridWritten_ = myGridWritten_ || mine;
            break;
        case TokenKind::Iota:
            putUpper(tagFor(mine, u"MY_IOTA"_sv, u"IOTA"_sv), t);
            break;
        case TokenKind::Precedence:
            if (!mine)
                putUpper(u"PRECEDENCE"_sv, t);
            break;
        case TokenKind::Check:
            if (!mine)
                putPlain(u"CHECK"_sv, t);
            break;
        case TokenKind::Class:
            if (!mine)
                putUpper(u"CLASS"_sv, t);
            break;
        case TokenKind::Dok:
            if (!mine)
                putUpper(u"DARC_DOK"_sv, t);
            break;
        case TokenKind::Age:
            if (!mine && TokenKinds::number(t) > 0)
                putNumber(u"AGE"_sv, TokenKinds::number(t));
            break;
        case TokenKind::Report:
        case TokenKind::Serial:
        case TokenKind::Text:
            break;
        }
    }
}

} // namespace ravenquay
