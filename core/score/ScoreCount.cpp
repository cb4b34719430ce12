// ScoreCount: each QSO line on its own (its points, its multipliers' values),
// then in log order (duplicates, the multipliers first worked, the sums).
#include "ScoreCount.h"

#include "AdifBands.h"
#include "Frequency.h"
#include "QsoTokenLayout.h"
#include "ScoreConditions.h"
#include "ScoreTally.h"
#include "Text.h"
#include "WpxPrefix.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

using namespace text::literals;

// The Cabrillo mode codes, and the group of each.
constexpr std::array<QStringView, 5> kModeCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};
// Runs parallel to kModeCodes and holds indices into ScoreLook::kModeGroups: FM, at index 2, maps
// to group 1 just as PH does. The order of the codes is also that of Known::mode and of the bits
// of allowedModes_, so a change here must reach those too.
constexpr std::array<int, 5> kGroupOfMode{0, 1, 1, 2, 2};

// The index of a Cabrillo mode code in kModeCodes (letters in either case), -1 for none.
int modeIndex(QStringView mode) {
    for (size_t i = 0; i < kModeCodes.size(); ++i)
        if (mode.size() == 2 && (mode[0].unicode() & ~0x20) == kModeCodes[i][0].unicode() &&
            (mode[1].unicode() & ~0x20) == kModeCodes[i][1].unicode())
            return static_cast<int>(i);
    return -1;
}

// The minute of a real yyyy-mm-dd date and hhmm time; -1 for none.
qint64 minuteOf(QStringView date, QStringView time, int& year) {
    // The shape is tested before slicing, so that each slice below lies within its text.
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-' || time.size() != 4)
        return -1;
    year = TokenKinds::number(date.first(4));
    const int month = TokenKinds::number(date.sliced(5, 2));
    const int day = TokenKinds::number(date.sliced(8, 2));
    const int h = TokenKinds::number(time.first(2));
    const int m = TokenKinds::number(time.sliced(2));
    // A negative part is refused here, and the lower bound on year covers a negative year. Month
    // 13 or 30 February gets past this test and is left to QDate::isValid(). The year is written
    // even when -1 is returned, so a caller may use it only with a minute of 0 or more.
    if (year < 1930 || month < 0 || day < 0 || h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    const QDate d(year, month, day);
    if (!d.isValid())
        return -1;
    return ContestPeriod::minuteOfJulianDay(d.toJulianDay(), h * 60 + m);
}

// The band of the frequency column (a designator or kHz); empty for none. The
// view is of the band table's own text.
QStringView bandOf(QStringView column) {
    // Designators go first, so a column that is one is not read as a number of kHz.
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return band;
    // Nine digits at most keep khz * 10 below 10^10, well within qint64.
    if (column.isEmpty() || column.size() > 9)
        return {};
    qint64 khz = 0;
    for (const QChar c : column) {
        // One character that is not a digit sends the whole column through Frequency::megahertz(),
        // and the digits gathered so far are dropped.
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            Frequency::Buffer buffer;
            return AdifBands::bandOf(Frequency::megahertz(column, buffer));
        }
        khz = khz * 10 + (c.unicode() - u'0');
    }
    // The number is passed on in tenths of a kHz: 14025 goes in as 140250.
    return AdifBands::bandAt(khz * 10);
}

// Texts of up to 12 characters of A-Z (either case), 0-9, '/', '-' and '+'
// as numbers below 40^12, so that a million QSOs are counted without a string
// each; 0 for any other text, which then goes by its text.
quint64 packed(QStringView s) {
    if (s.isEmpty() || s.size() > 12)
        return 0;
    quint64 code = 0;
    for (const QChar c : s) {
        char16_t u = c.unicode();
        unsigned symbol = 0;
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - 32);
        if (u >= u'A' && u <= u'Z')
            symbol = 1 + (u - u'A');
        else if (u >= u'0' && u <= u'9')
            symbol = 27 + (u - u'0');
        else if (u == u'/')
            symbol = 37;
        else if (u == u'-')
            symbol = 38;
        else if (u == u'+')
            symbol = 39;
        else
            return 0;
        // Symbols run from 1 to 39, so no text gives 0 and texts of different length stay apart:
        // "A" is 1, "AA" is 41. "K1A" is (11 * 40 + 28) * 40 + 1 = 18721, and "k1a" gives the
        // same. Twelve symbols still fit in 64 bits.
        code = code * 40 + symbol;
    }
    return code;
}

} // namespace

// Splits the count into two halves. look() is const and writes only to the caller's scratch and
// lines, so that threads with their own may run it side by side. tally carries state from line to
// line, so it takes blocks in log order and on one thread at a time.
class ScoreCount::Impl {
public:
    using Look = ScoreLook;
    using Spot = ScoreConditions::Spot;
    Impl(const Contest& contest, const ScoringRules& rules, const CountryFile& countries,
         QStringView ownCall, qint64 logBytes)
        : contest_(contest), rules_(rules), conditions_(rules, countries, ownCall),
          tally(rules, logBytes) {
        // Each pairing of a sent and a received alternative gives one pair of token counts, by
        // which look() lays out a line that comes without a layout.
        for (const ExchangeTemplate& sent : contest_.sent)
            for (const ExchangeTemplate& received : contest_.received)
                counts_.push_back(
                    {static_cast<qsizetype>(sent.size()), static_cast<qsizetype>(received.size())});
        // With the WAE list in use, a Dxcc multiplier needs the call placed a second time, by the
        // DXCC list alone; lookQso() does that only when this flag is set.
        for (const MultiplierRule& m : rules_.multipliers)
            dxccToo_ = dxccToo_ || (m.kind == MultiplierKind::Dxcc &&
                                    rules_.countries == CountryList::DxccAndWae);
        periodDays_ = contest_.period.hasDays();
        // A contest that names no modes keeps all five bits. Otherwise the mask is built from
        // nothing, and a name outside kModeCodes adds no bit: CW and RY give bits 0 and 3, 0x09.
        if (!contest_.modes.isEmpty()) {
            allowedModes_ = 0;
            for (const QString& m : contest_.modes)
                if (const int i = modeIndex(m); i >= 0)
                    allowedModes_ |= 1u << i;
        }
        qtcs_ = rules_.formula == ScoreFormula::PointsAndQtcsTimesMults;
    }

private:
    bool inPeriod(qint64 minute, int year, ScoreCount::Scratch& cache) const {
        // The windows are worked out again only when the year changes. Scratch starts with year 0
        // and minuteOf() accepts none before 1930, so the first dated line fills them. The year is
        // the whole key, so a scratch must stay with one contest.
        if (year != cache.year) {
            cache.year = year;
            cache.windows = contest_.period.windowsOf(year);
            // The windows of the year before are added so that a QSO early in January can lie in
            // one that began in December.
            const std::vector<ContestPeriod::Window> before = contest_.period.windowsOf(year - 1);
            cache.windows.insert(cache.windows.end(), before.begin(), before.end());
        }
        // A window holds its start but not its end: a QSO in the minute w.end is outside it.
        return std::any_of(
                   cache.windows.begin(), cache.windows.end(),
                   [minute](const auto& w) { return minute >= w.start && minute < w.end; }) ||
               contest_.period.inWeeklySession(minute);
    }

public:
    void look(QStringView line, QStringView tag, const QsoTokenLayout* laid,
              const ScoreCount::Known* known, ScoreCount::Scratch& scratch,
              ScoreLines& lines) const {
        Look look;
        if (text::equals(tag, u"QTC"_sv)) {
            // When the formula has no use for QTCs their lines leave no look at all, so score.qtcs
            // stays untouched by them.
            if (!qtcs_)
                return;
            look.status = Look::Status::Qtc;
        } else if (text::equals(tag, u"X-QSO"_sv)) {
            look.status = Look::Status::XQso;
        } else if (text::equals(tag, u"QSO"_sv)) {
            if (!laid) {
                // The layout lies in scratch and is overwritten by the next such line. What goes
                // into lines must therefore not point into it: calls and values are stored as
                // numbers or as copied strings, and the band is a view of the band table's text.
                scratch.layout.lay(line, false, counts_);
                laid = &scratch.layout;
            }
            lookQso(*laid, known, scratch, lines, look);
        } else {
            return;
        }
        lines.looks.push_back(look);
    }

private:
    // Fills look in stages, and the first test that fails settles the status: unreadable, then off
    // contest, then outside the period. A QSO on a wrong band and outside the period is thus
    // counted once, as OffContest. A look that ends early has no call or values, and the tally
    // reads only its status.
    void lookQso(const QsoTokenLayout& layout, const ScoreCount::Known* known,
                 ScoreCount::Scratch& windows, ScoreLines& block, Look& look) const {
        const QStringView call = layout.receivedCall();
        int cabrilloMode = -1;
        qint64 minute = -1;
        bool inside = true;
        if (known) {
            look.band = known->band;
            cabrilloMode = known->mode;
            minute = known->minute;
            inside = !periodDays_ || known->inPeriod;
        } else {
            look.band = bandOf(layout.frequency());
            cabrilloMode = modeIndex(layout.mode());
            int year = 0;
            minute = minuteOf(layout.date(), layout.time(), year);
            // A line without a valid minute skips the period test, since year may be unset; it
            // ends as Unreadable below.
            inside = !periodDays_ || minute < 0 || inPeriod(minute, year, windows);
        }
        look.mode = static_cast<qint8>(
            cabrilloMode < 0 ? -1 : kGroupOfMode[static_cast<size_t>(cabrilloMode)]);
        // This must come before the mode mask is tested, as a shift by a negative cabrilloMode
        // would be undefined.
        if (look.band.isEmpty() || look.mode < 0 || minute < 0 || call.isEmpty()) {
            look.status = Look::Status::Unreadable;
            return;
        }
        if ((!contest_.bands.isEmpty() && !contest_.bands.contains(look.band)) ||
            (allowedModes_ & (1u << cabrilloMode)) == 0) {
            look.status = Look::Status::OffContest;
            return;
        }
        if (!inside) {
            look.status = Look::Status::OutsidePeriod;
            return;
        }
        look.call = packed(call);
        // A call that does not pack is kept as text, and look.call becomes its index in the
        // block's spill. It is put in capitals because packed() ignores case too, so that the
        // tally finds duplicates whichever case was logged.
        if (look.call == 0) {
            look.callSpilled = true;
            look.call = block.spill.size();
            block.spill.push_back(call.toString().toUpper());
        }
        const Spot worked = conditions_.spotOf(call, rules_.countries);
        look.unplaced = worked.entity < 0 && !worked.maritime;
        look.points = conditions_.pointsOf(worked, look);
        const std::span<const QStringView> received = layout.receivedExchange();
        const ExchangeTemplate* shape = alternativeOf(received);
        // Used only for the value of a Dxcc multiplier. Points and conditions go by worked, which
        // is placed by the rules' own list.
        const Spot dxcc = dxccToo_ ? conditions_.spotOf(call, CountryList::Dxcc) : Spot();
        for (size_t m = 0; m < rules_.multipliers.size(); ++m) {
            const MultiplierRule& rule = rules_.multipliers[m];
            if (!conditions_.countsFor(m, worked, look))
                continue;
            Value value =
                valueOf(rule, call, rule.kind == MultiplierKind::Dxcc && dxccToo_ ? dxcc : worked,
                        received, shape);
            // A value can now be in three states: a code, a text that does not pack (code still
            // 0), or neither, in which case the QSO does not give this multiplier.
            if (value.code == 0 && !value.text.isEmpty())
                value.code = packed(value.text);
            if (value.code == 0 && value.text.isEmpty())
                continue;
            // Values are pushed in the order of m and only for the bits set in given. If
            // multipliers 0 and 2 have values, given is 0b101 and they lie at firstValue and
            // firstValue + 1; ScoreTally::take() walks them in the same order. Both masks have
            // eight bits, so m must stay below kMaxMultipliers.
            if (look.given == 0)
                look.firstValue = static_cast<quint32>(block.values.size());
            look.given |= static_cast<quint8>(1u << m);
            if (value.code == 0) {
                look.spilled |= static_cast<quint8>(1u << m);
                value.code = block.spill.size();
                block.spill.push_back(std::move(value.text));
            }
            block.values.push_back(value.code);
        }
    }

    // The alternative of the received side the tokens fit, values and all;
    // else the first whose number of tokens they have (its values judged one by one).
    const ExchangeTemplate* alternativeOf(std::span<const QStringView> tokens) const {
        const ExchangeTemplate* sized = nullptr;
        for (const ExchangeTemplate& exchange : contest_.received) {
            if (exchange.size() != tokens.size())
                continue;
            if (!sized)
                sized = &exchange;
            bool all = true;
            for (size_t i = 0; i < tokens.size() && all; ++i)
                all = ExchangeFit::fits(exchange[i], tokens[i], contest_.codes.get());
            if (all)
                return &exchange;
        }
        // Null when no alternative has this number of tokens; exchangeValue() then gives no value.
        return sized;
    }

    // A multiplier's value: a number, or a text to pack; neither for none.
    struct Value {
        quint64 code = 0;
        QString text;
    };

    // The value a multiplier takes from a QSO.
    Value valueOf(const MultiplierRule& rule, QStringView call, const Spot& worked,
                  std::span<const QStringView> received, const ExchangeTemplate* shape) const {
        const auto number = [](qint64 n) { return Value{static_cast<quint64>(n), {}}; };
        switch (rule.kind) {
        case MultiplierKind::Exchange:
            return exchangeValue(rule.token, received, shape);
        case MultiplierKind::Dxcc:
        case MultiplierKind::DxccAndWae:
            // Numbers are shifted up by one because code 0 means no value, and entity 0 is a real
            // entity.
            return worked.entity < 0 ? Value() : number(worked.entity + 1);
        case MultiplierKind::Continent:
            return worked.continent < 0 ? Value() : number(worked.continent + 1);
        case MultiplierKind::Wpx:
            return {0, WpxPrefix::of(call)};
        case MultiplierKind::CallArea: {
            if (worked.entity < 0)
                return {};
            const QChar area = WpxPrefix::callArea(call);
            const int digit = area.isNull() ? 0 : area.unicode() - u'0';
            // The digit takes the low four bits and the entity the rest, so equal areas of two
            // countries stay apart: entity 4 with area 6 is 5 * 16 + 6 = 86. A call without an
            // area digit counts as area 0.
            return number((qint64{worked.entity} + 1) * 16 + digit);
        }
        case MultiplierKind::Call:
            return {0, call.toString().toUpper()};
        }
        return {};
    }

    // The first received token of kind whose value the kind has.
    Value exchangeValue(TokenKind kind, std::span<const QStringView> received,
                        const ExchangeTemplate* shape) const {
        if (!shape)
            return {};
        const ContestCodes* codes = contest_.codes.get();
        for (size_t i = 0; i < received.size(); ++i) {
            const ExchangeToken& token = (*shape)[i];
            // The token is tested again because shape may have been chosen by its number of tokens
            // alone. That number equals received.size(), which keeps the index into shape in
            // range.
            if (token.kind != kind || !ExchangeFit::fits(token, received[i], codes))
                continue;
            const QStringView t = received[i];
            switch (kind) {
            case TokenKind::CqZone:
            case TokenKind::ItuZone:
                return {static_cast<quint64>(TokenKinds::number(t)) + 1, {}};
            case TokenKind::State:
            case TokenKind::Section: {
                // DX in place of a state or section gives no multiplier, and the search ends here.
                if (t.compare(u"DX", Qt::CaseInsensitive) == 0)
                    return {};
                // The spelling from adifValue() is preferred, so that spellings it maps to one
                // value count once; without one the token itself is used, in capitals.
                const QString adif = ExchangeFit::adifValue(kind, t, codes);
                return {0, adif.isEmpty() ? t.toString().toUpper() : adif.toUpper()};
            }
            case TokenKind::Locator:
                // Only the first four characters count: JO62QM and JO62 are the same multiplier.
                return t.size() < 4 ? Value() : Value{0, t.first(4).toString().toUpper()};
            default:
                return {0, t.toString().toUpper()};
            }
        }
        return {};
    }

private:
    const Contest& contest_;
    const ScoringRules& rules_;
    ScoreConditions conditions_;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    bool dxccToo_ = false; // a DXCC multiplier beside a count with the WAE list
    bool periodDays_ = false;
    unsigned allowedModes_ = 0x1F; // by kModeCodes
    bool qtcs_ = false;

public:
    // The lines in log order, on whichever thread takes them.
    ScoreTally tally;
};

// The thread of takeLater(): blocks of lines in a queue, taken in turn.
class ScoreCount::Later {
public:
    // The thread holds references to impl and score, so both must outlive it. From here until the
    // join the tally belongs to that thread.
    Later(Impl& impl, LogScore& score) : thread_([this, &impl, &score] { run(impl, score); }) {}
    // Blocks still queued are taken before the join, but a failure of the thread is not reported;
    // only close() does that.
    ~Later() { stop(); }

    void add(ScoreLines&& lines) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(lines));
        }
        ready_.notify_one();
    }

    ScoreLines spare() {
        const std::lock_guard lock(mutex_);
        if (done_.empty())
            return {};
        ScoreLines lines = std::move(done_.back());
        done_.pop_back();
        return lines;
    }

    // Waits until every block is taken; rethrows the thread's failure.
    void close() {
        // The join comes first, so failure_ can be read without the lock.
        stop();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void stop() noexcept {
        {
            const std::lock_guard lock(mutex_);
            // Set under the lock, so that the thread cannot miss it between testing its condition
            // and going to sleep. A second call, as from the destructor after close(), finds
            // nothing to join.
            closed_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    void run(Impl& impl, LogScore& score) {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
            // An empty queue after the wait means closed_ is set, so the thread ends only once all
            // queued blocks are taken.
            if (queue_.empty())
                return;
            ScoreLines lines = std::move(queue_.front());
            queue_.pop_front();
            // The lock is released while the block is tallied, so that add() and spare() need not
            // wait for it.
            lock.unlock();
            try {
                // After a failure the remaining blocks are still drained and handed back, but no
                // longer counted. The first exception is the one kept.
                if (!failure_)
                    impl.tally.take(lines, score);
            } catch (...) {
                failure_ = std::current_exception();
            }
            lines.clear();
            lock.lock();
            done_.push_back(std::move(lines));
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ScoreLines> queue_;
    std::vector<ScoreLines> done_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: started once the rest is there
};

ScoreCount::ScoreCount(const Contest& contest, const ScoringRules& rules,
                       const CountryFile& countries, QStringView ownCall, qint64 logBytes)
    : contest_(contest),
      impl_(std::make_unique<Impl>(contest, rules, countries, ownCall, logBytes)) {}

// Defined here, where Impl and Later are complete types, as unique_ptr needs. later_ is declared
// after impl_ and so destroyed first, which joins the thread before the Impl it uses goes.
ScoreCount::~ScoreCount() = default;

void ScoreCount::look(QStringView line, QStringView tag, const QsoTokenLayout* laid,
                      const Known* known, Scratch& scratch, ScoreLines& lines) const {
    impl_->look(line, tag, laid, known, scratch, lines);
}

void ScoreCount::take(const ScoreLines& lines, LogScore& score) {
    impl_->tally.take(lines, score);
}

void ScoreCount::takeLater(ScoreLines&& lines, LogScore& score) {
    // The thread keeps the score of the call that starts it, so every call up to finish() must
    // pass the same one. take() must not be called meanwhile, as both work on the same tally.
    if (!later_)
        later_ = std::make_unique<Later>(*impl_, score);
    later_->add(std::move(lines));
}

ScoreLines ScoreCount::spareLines() {
    return later_ ? later_->spare() : ScoreLines();
}

void ScoreCount::finish(LogScore& score) {
    if (later_) {
        // Moved out first, so that later_ is empty even if close() rethrows. In that case the
        // tally's finish() is not reached and score gets no totals.
        std::unique_ptr<Later> later = std::move(later_);
        later->close();
    }
    impl_->tally.finish(score);
}

} // namespace ravenquay
