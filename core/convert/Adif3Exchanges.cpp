// Adif3Exchanges: both sides' exchange of a QSO line written as ADIF 3 fields, typed by the
// contest's template or by their shapes.
#include "Adif3Exchanges.h"

#include "AdifValues.h"
#include "ExchangeShapes.h"
#include "TokenKind.h"

#include <algorithm>
#include <utility>

namespace ravenquay {

using namespace text::literals;

namespace {

// The tag of one side; both are views whose lengths are known at compile time.
constexpr QStringView tagFor(bool mine, QStringView myTag, QStringView theirTag) noexcept {
    return mine ? myTag : theirTag;
}

// "DX" for a state or section: a station outside the lists.
constexpr bool isDx(QStringView token) noexcept {
    return token.size() == 2 && (token[0] == u'D' || token[0] == u'd') &&
           (token[1] == u'X' || token[1] == u'x');
}

} // namespace

Adif3Exchanges::Adif3Exchanges(const Contest* contest, const QString& contestName, bool listener,
                               ConversionReport* report)
    : contest_(contest), contestName_(contestName), listener_(listener), report_(report) {}

void Adif3Exchanges::warn(qint64 line, QString text) {
    if (report_)
        report_->warn(line, std::move(text));
}

// The exchange of each side: a leading report, then the rest as text, as a
// number when it is one, and the locator it holds. In listener mode the heard
// station's exchange is the one received; its correspondent's locator is
// nobody's here, so it is left out.
void Adif3Exchanges::putExchanges(const QsoTokenLayout& layout, Adif3Record& record,
                                  Written& written) {
    std::span<const QStringView> mine = layout.sentExchange();
    std::span<const QStringView> theirs = layout.receivedExchange();
    if (listener_)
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
        record.putPlain(u"RST_SENT"_sv, mine.front());
    if (theirReport)
        record.putPlain(u"RST_RCVD"_sv, theirs.front());
    const std::span<const QStringView> myRest = mineReport ? mine.subspan(1) : mine;
    const std::span<const QStringView> theirRest = theirReport ? theirs.subspan(1) : theirs;

    if (myRest.size() == 1 && ExchangeShapes::isWholeNumber(myRest.front()))
        record.putPlain(u"STX"_sv, myRest.front());
    if (theirRest.size() == 1 && ExchangeShapes::isWholeNumber(theirRest.front()))
        record.putPlain(u"SRX"_sv, theirRest.front());
    if (!myRest.empty())
        record.putJoined(u"STX_STRING"_sv, myRest, sentText_);
    if (!theirRest.empty())
        record.putJoined(u"SRX_STRING"_sv, theirRest, receivedText_);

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
    if (!listener_) {
        const QStringView myLocator = locatorOf(myRest);
        record.putPlain(u"MY_GRIDSQUARE"_sv, myLocator);
        written.myGrid = !myLocator.isEmpty();
    }
    record.putPlain(u"GRIDSQUARE"_sv, locatorOf(theirRest));
}

// For a contest in the table: each side's exchange as its template's tokens,
// the whole of it kept as text. A side that fits no alternative is reported
// and the line gets no typed field.
void Adif3Exchanges::putContestExchanges(const QsoTokenLayout& layout, qint64 line,
                                         Adif3Record& record, Written& written) {
    std::span<const QStringView> sent = layout.sentExchange();
    std::span<const QStringView> received = layout.receivedExchange();
    // Where the tokens fit several alternatives, the one for where the station is.
    const QStringView sentPlace =
        contest_->sentPlaces.empty() ? QStringView() : contest_->placeOf(layout.sentCall());
    const QStringView receivedPlace =
        contest_->receivedPlaces.empty() ? QStringView() : contest_->placeOf(layout.receivedCall());
    const ContestCodes* codes = contest_->codes.get();
    const ExchangeFit::Fit sentFit =
        ExchangeFit::fit(contest_->sent, sent, contest_->sentPlaces, sentPlace, codes);
    const ExchangeFit::Fit receivedFit = ExchangeFit::fit(
        contest_->received, received, contest_->receivedPlaces, receivedPlace, codes);
    // Without a received call the sides are unknown: that warning says enough.
    if (!layout.receivedCall().isEmpty()) {
        if (sentFit.alternative < 0)
            warn(line, QStringLiteral("the sent exchange does not fit %1: %2")
                           .arg(contestName_, sentFit.problem));
        if (receivedFit.alternative < 0)
            warn(line, QStringLiteral("the received exchange does not fit %1: %2")
                           .arg(contestName_, receivedFit.problem));
    }
    const bool fits = sentFit.alternative >= 0 && receivedFit.alternative >= 0;
    // In listener mode the heard station (the sent side) is the one received.
    const bool listener = listener_;
    if (fits) {
        const ExchangeTemplate& sentKinds =
            contest_->sent[static_cast<size_t>(sentFit.alternative)];
        const ExchangeTemplate& receivedKinds =
            contest_->received[static_cast<size_t>(receivedFit.alternative)];
        putTyped(sentKinds, sent, !listener, record, written);
        putTyped(receivedKinds, received, listener, record, written);
    }
    std::span<const QStringView> mine = listener ? received : sent;
    std::span<const QStringView> theirs = listener ? sent : received;
    if (!mine.empty())
        record.putJoined(u"STX_STRING"_sv, mine, sentText_);
    if (!theirs.empty())
        record.putJoined(u"SRX_STRING"_sv, theirs, receivedText_);
}

// The typed fields of one side: mine for the MY_ and sent fields (in listener
// mode only the report and the serial, the correspondent being nobody's
// station), else the received ones.
void Adif3Exchanges::putTyped(const ExchangeTemplate& kinds, std::span<const QStringView> tokens,
                              bool mine, Adif3Record& record, Written& written) {
    const bool correspondent = mine && listener_;
    for (size_t i = 0; i < kinds.size() && i < tokens.size(); ++i) {
        const QStringView t = tokens[i];
        switch (kinds[i].kind) {
        case TokenKind::Report:
            record.putPlain(tagFor(mine, u"RST_SENT"_sv, u"RST_RCVD"_sv), t);
            break;
        case TokenKind::Serial:
            record.putNumber(tagFor(mine, u"STX"_sv, u"SRX"_sv), TokenKinds::number(t));
            break;
        default:
            break;
        }
        if (correspondent)
            continue;
        switch (kinds[i].kind) {
        case TokenKind::CqZone:
            record.putNumber(tagFor(mine, u"MY_CQ_ZONE"_sv, u"CQZ"_sv), TokenKinds::number(t));
            break;
        case TokenKind::ItuZone:
            record.putNumber(tagFor(mine, u"MY_ITU_ZONE"_sv, u"ITUZ"_sv), TokenKinds::number(t));
            break;
        case TokenKind::State:
        case TokenKind::Section:
            // A code of the table's goes in as ADIF's value, or not at all.
            if (const QString v = ExchangeFit::adifValue(kinds[i].kind, t, contest_->codes.get());
                !isDx(t) && !v.isEmpty())
                record.putUpper(kinds[i].kind == TokenKind::State
                                    ? tagFor(mine, u"MY_STATE"_sv, u"STATE"_sv)
                                    : tagFor(mine, u"MY_ARRL_SECT"_sv, u"ARRL_SECT"_sv),
                                v);
            break;
        case TokenKind::District:
            if (std::any_of(kinds[i].entities.begin(), kinds[i].entities.end(),
                            [t](int dxcc) { return AdifValues::isSubdivision(dxcc, t); }))
                record.putUpper(tagFor(mine, u"MY_STATE"_sv, u"STATE"_sv), t);
            break;
        case TokenKind::Name:
            record.put(tagFor(mine, u"MY_NAME"_sv, u"NAME"_sv), t);
            written.myName = written.myName || mine;
            break;
        case TokenKind::Power:
            record.putNumber(tagFor(mine, u"TX_PWR"_sv, u"RX_PWR"_sv), TokenKinds::watts(t));
            break;
        case TokenKind::Locator:
            record.putPlain(tagFor(mine, u"MY_GRIDSQUARE"_sv, u"GRIDSQUARE"_sv), t);
            written.myGrid = written.myGrid || mine;
            break;
        case TokenKind::Iota:
            record.putUpper(tagFor(mine, u"MY_IOTA"_sv, u"IOTA"_sv), t);
            break;
        case TokenKind::Precedence:
            if (!mine)
                record.putUpper(u"PRECEDENCE"_sv, t);
            break;
        case TokenKind::Check:
            if (!mine)
                record.putPlain(u"CHECK"_sv, t);
            break;
        case TokenKind::Class:
            if (!mine)
                record.putUpper(u"CLASS"_sv, t);
            break;
        case TokenKind::Dok:
            if (!mine)
                record.putUpper(u"DARC_DOK"_sv, t);
            break;
        case TokenKind::Age:
            if (!mine && TokenKinds::number(t) > 0)
                record.putNumber(u"AGE"_sv, TokenKinds::number(t));
            break;
        case TokenKind::Report:
        case TokenKind::Serial:
        case TokenKind::Text:
            break;
        }
    }
}

} // namespace ravenquay
