// Adif3Conversion: a QSO line's own fields (call, date, time, band, frequency, mode) written as
// ADIF 3 fields, then its exchange and the station's, and the file's header.
#include "Adif3Conversion.h"

#include "AdifBands.h"
#include "AdifModes.h"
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

// yyyymmdd of a real day since 1930: what strict readers take as a date.
bool isAdifDate(QStringView s) {
    // The size test comes first because the slices below take fixed positions of an
    // eight-character view. The calendar test refuses what digits alone would let through:
    // 20240230 has the right form but is no day.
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
    // 2359 passes, 2400 fails on the hour and 235960 on the seconds. With four digits the size
    // test ends the condition before sliced(4, 2), which would reach past the end.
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
    // A designator gives a band but no frequency; freq stays empty, so the record gets BAND
    // without FREQ.
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return {{}, band};
    // The megahertz text is made in buffer, so the buffer has to stay alive and unchanged until
    // the fields are written; convertLine passes a member for this.
    const QStringView mhz = Frequency::megahertz(column, buffer);
    return {mhz, AdifBands::bandOf(mhz)};
}

} // namespace

// Members are built in the order the header declares them, and this relies on it: contest_
// precedes exchanges_, and both contest_ and record_ precede stationFields_. state is held by
// reference, its contestname also by exchanges_, so it must outlive this object.
Adif3Conversion::Adif3Conversion(const ConversionState& state, const ModeTable& modes,
                                 const ContestTable& contests, ConversionOptions options,
                                 QDateTime created, ConversionReport* report)
    : state_(state), modes_(modes), options_(options), created_(std::move(created)),
      contest_(contests.find(state.contestname)), report_(report),
      exchanges_(contest_, state.contestname, options.listener, report),
      stationFields_(state, contest_, record_) {
    // The text is made only when there is a report, so a non-empty notInTable_ also means that
    // report_ is not null; convertLine uses it without another check.
    if (!contest_ && !state_.contestname.trimmed().isEmpty() && report_)
        notInTable_ = contests.notInTable(state_.contestname,
                                          u"the exchange stays in SRX_STRING/STX_STRING"_sv);
    // Pairs the token counts of each sent alternative with those of each received one: two sent
    // and three received templates give six pairs, which convertLine hands to the layout.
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
    // Six lines are added for the header. An input of 1000 lines with 80000 characters reserves
    // 1006 lines and 3 * 80000 + 160 * 1000 = 400000 characters.
    output.reserve(input.size() + 6, 3 * input.characters() + kRecordOverhead * input.size());
    // Station values left in state by an earlier log must not reach this one's records.
    state.station = {};
    // The whole input is scanned before the conversion is built, since the constructor looks up
    // the contest and sets up the station's fields from state.
    for (qsizetype i = 0; i < input.size(); ++i)
        scanHeaderLine(input.at(i), state);
    Adif3Conversion conversion(state, modes, contests, options, created, report);
    conversion.writeHeader(output);
    for (qsizetype i = 0; i < input.size(); ++i)
        conversion.convertLine(input.at(i), output);
}

void Adif3Conversion::scanHeaderLine(QStringView line, ConversionState& state) {
    ConversionRun::scanHeaderLine(line, state);
    Adif3StationFields::scanHeaderLine(line, state.station);
}

void Adif3Conversion::writeHeader(LineSink& out) {
    out.addLine(u"# Ravenquay"_sv);
    // Each header field reuses record_, so it is cleared first; otherwise a line would repeat the
    // fields before it.
    const auto field = [this, &out](QStringView tag, QStringView value) {
        record_.clear();
        record_.put(tag, value);
        out.addLine(record_.text());
    };
    field(u"ADIF_VER"_sv, kAdifVersion);
    field(u"PROGRAMID"_sv, u"Ravenquay"_sv);
    field(u"PROGRAMVERSION"_sv, QString::fromLatin1(kFileVersion));
    // The time is turned to UTC before formatting: 14:30:05 at UTC+2 on 1 May 2024 is written as
    // 20240501 123005.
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

// A small ring of answers: once all four slots are full, a fifth code replaces the oldest entry,
// however recently it was used. The returned reference points into a slot that a later call may
// overwrite, so convertLine takes a copy.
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

void Adif3Conversion::warn(QString text) {
    if (report_)
        report_->warn(lineNumber_, std::move(text));
}

// 2024-05-01 becomes 20240501; a third dash stays and makes isAdifDate refuse the value. The
// result views either the argument or dateBuffer_, so the next dashed date overwrites it.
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
    // The exchanges go first: what they report as written tells the station's fields which name or
    // locator the line already holds.
    const Adif3Exchanges::Written written = exchanges_.put(layout_, lineNumber_, record_);
    stationFields_.put(layout_, written, options_.listener, record_);
    // What ADIF has no field for, kept for the way back to Cabrillo.
    if (xQso)
        record_.putApplication(kXQsoField, u'B', u"Y"_sv);
    if (unmappedMode)
        record_.putApplication(kModeField, u'S', layout_.mode());
    // Needs no condition, as an empty transmitter number writes no field.
    record_.putApplication(kTransmitterField, u'N', layout_.transmitter());
    record_.putFields(u"<EOR>"_sv);
}

void Adif3Conversion::convertLine(QStringView line, LineSink& out) {
    // Counted before the tag test, so that warnings give the line's place in the whole input and
    // not among the QSO lines.
    ++lineNumber_;
    const QStringView tag = text::tagOf(line);
    const bool xQso = text::equals(tag, u"X-QSO"_sv);
    if (!xQso && !text::equals(tag, u"QSO"_sv))
        return;
    if (!notInTable_.isEmpty()) {
        report_->warnOnce(lineNumber_, std::move(notInTable_));
        // A moved-from string has no promised content; clearing it makes sure the test above fails
        // for later lines.
        notInTable_.clear();
    }
    if (contest_)
        layout_.lay(line, options_.reference, counts_);
    else
        layout_.lay(line, options_.reference);
    // A bad frequency throws here, before anything of this line reaches out.
    const Frequencies f = readFrequency(layout_.frequency(), freqBuffer_);
    const AdifModes::Entry mode = adifMode(layout_.mode());
    // An empty mode column is not unmapped: it brings neither a report entry nor an application
    // field.
    const bool unmappedMode = mode.mode.isEmpty() && !layout_.mode().isEmpty();
    if (report_ && unmappedMode)
        report_->unmappedMode(lineNumber_, layout_.mode());

    const QStringView date = adifDate(layout_.date());

    const bool listener = options_.listener;
    record_.clear();
    // In listener mode the sent side of the line is the heard station, hence its call is the one
    // logged.
    const QStringView call = listener ? layout_.sentCall() : layout_.receivedCall();
    record_.put(u"CALL"_sv, call);
    if (call.isEmpty())
        warn(QStringLiteral("no received call"));
    // Dates, times, numbers and names from the tables are ASCII already.
    if (isAdifDate(date))
        record_.putPlain(u"QSO_DATE"_sv, date);
    else
        warn(QStringLiteral("'%1' is no real date").arg(layout_.date()));
    // A time that fails costs only its own field and a warning; the record is still written.
    if (isAdifTime(layout_.time()))
        record_.putPlain(u"TIME_ON"_sv, layout_.time());
    else
        warn(QStringLiteral("'%1' is no real time").arg(layout_.time()));
    record_.putPlain(u"BAND"_sv, f.band);
    record_.putPlain(u"FREQ"_sv, f.freq);
    record_.putPlain(u"MODE"_sv, mode.mode);
    record_.putPlain(u"SUBMODE"_sv, mode.submode);
    putExchangesAndStation(xQso, unmappedMode);
    out.addLine(record_.text());
}

} // namespace ravenquay
