// QsoLineCheck: the rules of one QSO line of the log check, each line on its
// own, on any thread.
#include "QsoLineCheck.h"

#include "AdifBands.h"
#include "CheckWords.h"
#include "ExchangeShapes.h"
#include "Frequency.h"
#include "HeaderCheck.h"
#include "TokenKind.h"
#include "ValuePacker.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <span>

namespace ravenquay {

namespace {

// A day of a QSO line: its year and its Julian day.
struct Day {
    int year;
    qint64 julianDay;
};

// yyyy-mm-dd of a real day.
std::optional<Day> dateOf(QStringView s) {
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int year = TokenKinds::number(s.first(4));
    const int month = TokenKinds::number(s.sliced(5, 2));
    const int day = TokenKinds::number(s.sliced(8, 2));
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1930)
        return std::nullopt;
    return Day{year, date.toJulianDay()};
}

// hhmm of a real time of day, as minutes.
int timeOf(QStringView s) {
    if (s.size() != 4)
        return -1;
    const int h = TokenKinds::number(s.first(2));
    const int m = TokenKinds::number(s.sliced(2));
    return h >= 0 && h < 24 && m >= 0 && m < 60 ? h * 60 + m : -1;
}

// The band of the frequency column: a designator's, or kHz digits (a
// fraction allowed); null for a column that is neither, empty for kHz on
// no band. The view is of the band table's own text.
std::optional<QStringView> bandOf(QStringView column) {
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return band;
    qsizetype dots = 0;
    for (const QChar c : column) {
        if (c == u'.')
            ++dots;
        else if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
    }
    if (column.isEmpty() || dots > 1 || column == u".")
        return std::nullopt;
    // Whole kHz, what nearly every line has, straight to units of 100 Hz:
    // the same band as by way of the MHz text.
    if (dots == 0 && column.size() <= 9) {
        qint64 khz = 0;
        for (const QChar c : column)
            khz = khz * 10 + (c.unicode() - u'0');
        return AdifBands::bandAt(khz * 10);
    }
    Frequency::Buffer buffer;
    return AdifBands::bandOf(Frequency::megahertz(column, buffer));
}

// The kinds a station keeps through a contest: a change on the sent side,
// or two values for one station on the received side, is likely a fault.
bool sentStays(TokenKind kind) {
    switch (kind) {
    case TokenKind::CqZone:
    case TokenKind::ItuZone:
    case TokenKind::State:
    case TokenKind::Section:
    case TokenKind::Class:
    case TokenKind::Name:
        return true;
    default:
        return false;
    }
}
bool receivedStays(TokenKind kind) {
    return sentStays(kind) || kind == TokenKind::Check || kind == TokenKind::Dok ||
           kind == TokenKind::Age || kind == TokenKind::District || kind == TokenKind::Precedence;
}

// The first alternative of side whose tokens have the shapes of its kinds.
const ExchangeTemplate* shapedAlternative(const std::vector<ExchangeTemplate>& side,
                                          std::span<const QStringView> tokens) {
    for (const ExchangeTemplate& exchange : side) {
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = TokenKinds::hasShape(exchange[i].kind, tokens[i]);
        if (all)
            return &exchange;
    }
    return nullptr;
}

// The alternative of side the tokens fit, values and all (fits: true); else
// the first whose shapes they have, whose values are then at fault; else null.
struct Fitting {
    const ExchangeTemplate* shape;
    bool fits;
};
Fitting fittingAlternative(const std::vector<ExchangeTemplate>& side,
                           std::span<const QStringView> tokens) {
    for (const ExchangeTemplate& exchange : side) {
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = ExchangeFit::fits(exchange[i], tokens[i]);
        if (all)
            return {&exchange, true};
    }
    return {shapedAlternative(side, tokens), false};
}

} // namespace

QsoLineCheck::QsoLineCheck(const HeaderCheck& header)
    : contest_(header.contest()), contestName_(header.contestName()), period_(header.period()),
      counts_(header.counts()), allowedModes_(header.allowedModes()), own_(header.callsign()),
      ownIsCall_(header.ownIsCall()), movingStation_(header.movingStation()) {}

void QsoLineCheck::check(QStringView line, qint64 number, QsoTokenLayout& layout,
                         YearWindows& windows, CheckBlock& block) const {
    CheckReport& report = block.report;
    ++report.qsos;
    if (contest_)
        layout.lay(line, false, counts_);
    else
        layout.lay(line, false);

    const QStringView freq = layout.frequency();
    const QStringView mode = layout.mode();
    if (freq.isEmpty()) {
        report.add(CheckRule::QsoShape, number, QStringLiteral("a QSO line without fields"));
        return;
    }
    QsoFacts fact{.line = number, .qso = true};
    fact.band = bandOf(freq);
    const std::optional<QStringView>& band = fact.band;
    if (!band)
        report.add(CheckRule::QsoFrequency, number, [freq] {
            return QStringLiteral("frequency '%1' is neither kHz nor a band designator").arg(freq);
        });
    else if (contest_ && !band->isEmpty() && !contest_->bands.isEmpty() &&
             !contest_->bands.contains(*band))
        report.add(CheckRule::BandNotAllowed, number, [this, band] {
            return QStringLiteral("%1 is not held on %2").arg(contestName_, *band);
        });

    fact.mode = CheckModes::indexOf(mode);
    if (fact.mode < 0)
        report.add(CheckRule::QsoMode, number, [mode] {
            return QStringLiteral("mode '%1' is no Cabrillo mode (CW, PH, FM, RY or DG)").arg(mode);
        });
    else if (contest_ && (allowedModes_ & (1u << fact.mode)) == 0)
        report.add(CheckRule::ModeNotAllowed, number, [this, mode] {
            return QStringLiteral("%1 is not held in mode %2").arg(contestName_, mode);
        });

    const std::optional<Day> date = dateOf(layout.date());
    const int time = timeOf(layout.time());
    if (!date)
        report.add(CheckRule::QsoDate, number, [&layout] {
            return QStringLiteral("'%1' is no real date (yyyy-mm-dd)").arg(layout.date());
        });
    if (time < 0)
        report.add(CheckRule::QsoTime, number, [&layout] {
            return QStringLiteral("'%1' is no real time (hhmm)").arg(layout.time());
        });
    if (date && time >= 0) {
        fact.minute = ContestPeriod::minuteOfJulianDay(date->julianDay, time);
        if (period_ && period_->hasDays())
            fact.inPeriod = inPeriod(fact.minute, date->year, windows);
    }

    checkSentCall(layout.sentCall(), number, report);
    fact.call = layout.receivedCall();
    fact.packedCall = ValuePacker::packed(fact.call);
    if (fact.call.isEmpty())
        report.add(CheckRule::QsoShape, number, QStringLiteral("no received call"));
    else if (contest_)
        lookExchanges(layout, fact, block);
    fact.transmitter = layout.transmitter();
    block.facts.push_back(fact);
}

bool QsoLineCheck::inPeriod(qint64 minute, int year, YearWindows& cache) const {
    if (year != cache.year) {
        cache.year = year;
        cache.windows = period_->windowsOf(year);
        const std::vector<ContestPeriod::Window> before = period_->windowsOf(year - 1);
        cache.windows.insert(cache.windows.end(), before.begin(), before.end());
    }
    return std::any_of(cache.windows.begin(), cache.windows.end(),
                       [minute](const auto& w) { return minute >= w.start && minute < w.end; }) ||
           period_->inWeeklySession(minute);
}

void QsoLineCheck::checkSentCall(QStringView sent, qint64 number, CheckReport& report) const {
    const QString& own = own_;
    // A CALLSIGN that is no call sign has its own error.
    if (!ownIsCall_ || sent.isEmpty() || sent == own || sent.compare(own, Qt::CaseInsensitive) == 0)
        return;
    if (movingStation_) {
        // A rover or a portable station signs its call with a portable part.
        for (const QStringView part : sent.split(u'/'))
            for (const QStringView ownPart : QStringView(own).split(u'/'))
                if (part.size() > 2 && part.compare(ownPart, Qt::CaseInsensitive) == 0)
                    return;
    }
    report.add(CheckRule::SentCall, number, [sent, &own] {
        return QStringLiteral("sent call %1 is not CALLSIGN %2").arg(sent, own);
    });
}

void QsoLineCheck::lookExchanges(const QsoTokenLayout& layout, QsoFacts& fact,
                                 CheckBlock& block) const {
    CheckReport& report = block.report;
    const qint64 number = fact.line;
    const std::span<const QStringView> sent = layout.sentExchange();
    const std::span<const QStringView> received = layout.receivedExchange();
    const Fitting sentFit = fittingAlternative(contest_->sent, sent);
    const Fitting receivedFit = fittingAlternative(contest_->received, received);
    if (!sentFit.shape || !receivedFit.shape) {
        const bool sentSide = !sentFit.shape;
        report.add(CheckRule::QsoShape, number, [this, sentSide, sent, received] {
            const ExchangeFit::Fit fit = ExchangeFit::fit(
                sentSide ? contest_->sent : contest_->received, sentSide ? sent : received);
            return QStringLiteral("the %1 exchange does not fit %2: %3")
                .arg(sentSide ? QStringLiteral("sent") : QStringLiteral("received"), contestName_,
                     fit.problem);
        });
        return;
    }
    fact.firstValue = block.values.size();
    // The values, each side against its shaped alternative (again only
    // where some did not fit it).
    for (size_t i = 0; i < sent.size(); ++i) {
        const ExchangeToken& kind = (*sentFit.shape)[i];
        if (!sentFit.fits && !ExchangeFit::fits(kind, sent[i])) {
            report.add(CheckRule::SentValue, number, [&kind, &sent, i] {
                return QStringLiteral("sent %1: the robot refuses the exchange")
                    .arg(CheckWords::valueProblem(kind, sent[i]));
            });
            continue;
        }
        if (kind.kind == TokenKind::Serial || sentStays(kind.kind))
            block.values.push_back({kind.kind, true, sent[i]});
    }
    for (size_t i = 0; i < received.size(); ++i) {
        const ExchangeToken& kind = (*receivedFit.shape)[i];
        if (!receivedFit.fits && !ExchangeFit::fits(kind, received[i])) {
            report.add(CheckRule::ReceivedValue, number, [&kind, &received, i] {
                return QStringLiteral("received %1: the robot scores the QSO as busted")
                    .arg(CheckWords::valueProblem(kind, received[i]));
            });
            continue;
        }
        if (receivedStays(kind.kind))
            block.values.push_back(
                {kind.kind, false, received[i], ValuePacker::packed(received[i])});
    }
    fact.values = block.values.size() - fact.firstValue;
}

} // namespace ravenquay
