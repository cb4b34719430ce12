// ScoreCount: each QSO line on its own (its points, its multipliers' values),
// then in log order (duplicates, the multipliers first worked, the sums).
#include "ScoreCount.h"

#include "AdifBands.h"
#include "Frequency.h"
#include "HugePages.h"
#include "QsoTokenLayout.h"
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

// The mode groups scoring tells apart: CW, phone (PH, FM), digital (RY, DG).
constexpr std::array<QStringView, 3> kModeGroups{u"CW", u"PH", u"DG"};

constexpr std::array<QStringView, 7> kContinents{u"EU", u"NA", u"SA", u"AF", u"AS", u"OC", u"AN"};

// The Cabrillo mode codes, and the group of each.
constexpr std::array<QStringView, 5> kModeCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};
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
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-' || time.size() != 4)
        return -1;
    year = TokenKinds::number(date.first(4));
    const int month = TokenKinds::number(date.sliced(5, 2));
    const int day = TokenKinds::number(date.sliced(8, 2));
    const int h = TokenKinds::number(time.first(2));
    const int m = TokenKinds::number(time.sliced(2));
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
    if (const QStringView band = AdifBands::designatorBand(column); !band.isEmpty())
        return band;
    if (column.isEmpty() || column.size() > 9)
        return {};
    qint64 khz = 0;
    for (const QChar c : column) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            Frequency::Buffer buffer;
            return AdifBands::bandOf(Frequency::megahertz(column, buffer));
        }
        khz = khz * 10 + (c.unicode() - u'0');
    }
    return AdifBands::bandAt(khz * 10);
}

// Texts of up to 12 characters of A-Z (either case), 0-9, '/', '-' and '+'
// as numbers below 40^12, so that a million QSOs are counted without a string
// each; 0 for any other text, which then goes by its text.
constexpr quint64 kPackedEnd = 16777216000000000000ull; // 40^12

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
        code = code * 40 + symbol;
    }
    return code;
}

// A set of pairs of numbers, open addressing: the duplicates and the
// multipliers of a million QSOs in a few dozen megabytes, without a node each.
class PairSet {
public:
    PairSet() = default;
    PairSet(const PairSet&) = delete;
    PairSet& operator=(const PairSet&) = delete;

    // Room for items without growing, in 2 MiB pages where the table is big:
    // a million calls touch every small page of it, each at a fault.
    void reserve(size_t items) {
        size_t size = 1024;
        while (size * 8 < items * 10)
            size *= 2;
        if (size > size_)
            rehash(size);
    }

    static quint64 hash(quint64 a, quint32 b) {
        quint64 h = a ^ (quint64{b} * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

    // Asks the memory for the slot of hash before insert needs it.
    void prefetch(quint64 h) const {
        if (slots_)
            __builtin_prefetch(slots_ + (h & (size_ - 1)));
    }

    // Whether (a, b) was new; h is hash(a, b).
    bool insert(quint64 a, quint32 b, quint64 h) {
        if ((used_ + 1) * 10 > size_ * 8)
            rehash(std::max<size_t>(1024, size_ * 2));
        const size_t mask = size_ - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {a, b, true};
                ++used_;
                return true;
            }
            if (s.a == a && s.b == b)
                return false;
        }
    }
    bool insert(quint64 a, quint32 b) { return insert(a, b, hash(a, b)); }

private:
    struct Slot {
        quint64 a;
        quint32 b;
        bool used;
    };
    void rehash(size_t size) {
        HugePages::Buffer old = std::move(memory_);
        const Slot* oldSlots = slots_;
        const size_t oldSize = size_;
        memory_ = HugePages::allocate(static_cast<qsizetype>(size * sizeof(Slot)));
        std::memset(memory_.get(), 0, size * sizeof(Slot));
        slots_ = reinterpret_cast<Slot*>(memory_.get());
        size_ = size;
        used_ = 0;
        for (size_t i = 0; i < oldSize; ++i)
            if (oldSlots[i].used)
                insert(oldSlots[i].a, oldSlots[i].b);
    }
    HugePages::Buffer memory_;
    Slot* slots_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
};

} // namespace

class ScoreCount::Impl {
public:
    using Look = ScoreLook;
    Impl(const Contest& contest, const ScoringRules& rules, const CountryFile& countries,
         QStringView ownCall, qint64 logBytes)
        : contest_(contest), rules_(rules), countries_(countries) {
        for (const ExchangeTemplate& sent : contest_.sent)
            for (const ExchangeTemplate& received : contest_.received)
                counts_.push_back(
                    {static_cast<qsizetype>(sent.size()), static_cast<qsizetype>(received.size())});
        for (const MultiplierRule& m : rules_.multipliers)
            dxccToo_ = dxccToo_ || (m.kind == MultiplierKind::Dxcc &&
                                    rules_.countries == CountryList::DxccAndWae);
        periodDays_ = contest_.period.hasDays();
        if (!contest_.modes.isEmpty()) {
            allowedModes_ = 0;
            for (const QString& m : contest_.modes)
                if (const int i = modeIndex(m); i >= 0)
                    allowedModes_ |= 1u << i;
        }
        modes_ = rules_.countsModes();
        qtcs_ = rules_.formula == ScoreFormula::PointsAndQtcsTimesMults;
        // Countries and continents as numbers, so that a QSO's place is found
        // and compared without a string (a shared string's count, changed on
        // every core at once, took more than the lookup).
        QHash<QString, int> byPrefix;
        for (qsizetype e = 0; e < countries_.entities(); ++e) {
            const StationPlace place = countries_.entityPlace(e);
            prefixes_.push_back(place.prefix);
            continents_.push_back(static_cast<qint8>(continentIndex(place.continent)));
            byPrefix.insert(place.prefix, static_cast<int>(e));
        }
        own_ = spotOf(ownCall, rules_.countries);
        for (const PointRule& rule : rules_.points)
            points_.push_back({compiled(rule.when, byPrefix), rule.points});
        for (const MultiplierRule& rule : rules_.multipliers)
            multiplierTests_.push_back(compiled(rule.when, byPrefix));
        // Room for a new call every 100 bytes of log, so that the table of a
        // big log seldom grows (a QSO line has some 60 to 80).
        worked_.reserve(static_cast<size_t>(std::clamp<qint64>(logBytes / 100, 0, 1 << 26)));
    }

private:
    // Where a station is, by numbers: its entity in the country file and the
    // entity's continent (in kContinents); -1 for none.
    struct Spot {
        int entity = -1;
        int continent = -1;
        bool maritime = false;
    };

    // A condition with its countries and continents as numbers.
    struct Test {
        ScoreCondition::Kind kind;
        bool negated;
        std::vector<bool> entities; // OwnCountry, WorkedCountry
        unsigned continents = 0;    // OwnContinent, WorkedContinent: bit by kContinents
        QStringList bands;
        unsigned modes = 0; // bit by kModeGroups
    };
    using Tests = std::vector<Test>;

    static int continentIndex(QStringView name) {
        for (size_t i = 0; i < kContinents.size(); ++i)
            if (kContinents[i] == name)
                return static_cast<int>(i);
        return -1;
    }

    Tests compiled(const std::vector<ScoreCondition>& when,
                   const QHash<QString, int>& byPrefix) const {
        using Kind = ScoreCondition::Kind;
        Tests tests;
        for (const ScoreCondition& c : when) {
            Test t{c.kind, c.negated, {}, 0, {}, 0};
            if (c.kind == Kind::OwnCountry || c.kind == Kind::WorkedCountry) {
                t.entities.assign(prefixes_.size(), false);
                for (const QString& prefix : c.values)
                    if (const auto it = byPrefix.constFind(prefix); it != byPrefix.constEnd())
                        t.entities[static_cast<size_t>(*it)] = true;
            } else if (c.kind == Kind::OwnContinent || c.kind == Kind::WorkedContinent) {
                for (const QString& name : c.values)
                    if (const int i = continentIndex(name); i >= 0)
                        t.continents |= 1u << i;
            } else if (c.kind == Kind::Band) {
                t.bands = c.values;
            } else if (c.kind == Kind::Mode) {
                for (size_t i = 0; i < kModeGroups.size(); ++i)
                    if (c.values.contains(kModeGroups[i]))
                        t.modes |= 1u << i;
            }
            tests.push_back(std::move(t));
        }
        return tests;
    }

    static bool isMaritime(QStringView call) {
        return call.endsWith(u"/MM", Qt::CaseInsensitive) ||
               call.endsWith(u"/AM", Qt::CaseInsensitive);
    }

    Spot spotOf(QStringView call, CountryList list) const {
        Spot spot;
        spot.entity = static_cast<int>(countries_.entityOf(call, list));
        if (spot.entity >= 0)
            spot.continent = continents_[static_cast<size_t>(spot.entity)];
        else
            spot.maritime = isMaritime(call);
        return spot;
    }

    bool inPeriod(qint64 minute, int year, ScoreCount::Scratch& cache) const {
        if (year != cache.year) {
            cache.year = year;
            cache.windows = contest_.period.windowsOf(year);
            const std::vector<ContestPeriod::Window> before = contest_.period.windowsOf(year - 1);
            cache.windows.insert(cache.windows.end(), before.begin(), before.end());
        }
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
            if (!qtcs_)
                return;
            look.status = Look::Status::Qtc;
        } else if (text::equals(tag, u"X-QSO"_sv)) {
            look.status = Look::Status::XQso;
        } else if (text::equals(tag, u"QSO"_sv)) {
            if (!laid) {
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
            inside = !periodDays_ || minute < 0 || inPeriod(minute, year, windows);
        }
        look.mode = static_cast<qint8>(
            cabrilloMode < 0 ? -1 : kGroupOfMode[static_cast<size_t>(cabrilloMode)]);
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
        if (look.call == 0) {
            look.callSpilled = true;
            look.call = block.spill.size();
            block.spill.push_back(call.toString().toUpper());
        }
        const Spot worked = spotOf(call, rules_.countries);
        look.unplaced = worked.entity < 0 && !worked.maritime;
        look.points = pointsOf(worked, look);
        const std::span<const QStringView> received = layout.receivedExchange();
        const ExchangeTemplate* shape = alternativeOf(received);
        const Spot dxcc = dxccToo_ ? spotOf(call, CountryList::Dxcc) : Spot();
        for (size_t m = 0; m < rules_.multipliers.size(); ++m) {
            const MultiplierRule& rule = rules_.multipliers[m];
            if (!holds(multiplierTests_[m], worked, look))
                continue;
            Value value =
                valueOf(rule, call, rule.kind == MultiplierKind::Dxcc && dxccToo_ ? dxcc : worked,
                        received, shape);
            if (value.code == 0 && !value.text.isEmpty())
                value.code = packed(value.text);
            if (value.code == 0 && value.text.isEmpty())
                continue;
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
                all = ContestTable::fits(exchange[i], tokens[i], contest_.codes.get());
            if (all)
                return &exchange;
        }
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
            if (token.kind != kind || !ContestTable::fits(token, received[i], codes))
                continue;
            const QStringView t = received[i];
            switch (kind) {
            case TokenKind::CqZone:
            case TokenKind::ItuZone:
                return {static_cast<quint64>(TokenKinds::number(t)) + 1, {}};
            case TokenKind::State:
            case TokenKind::Section: {
                if (t.compare(u"DX", Qt::CaseInsensitive) == 0)
                    return {};
                const QString adif = ContestTable::adifValue(kind, t, codes);
                return {0, adif.isEmpty() ? t.toString().toUpper() : adif.toUpper()};
            }
            case TokenKind::Locator:
                return t.size() < 4 ? Value() : Value{0, t.first(4).toString().toUpper()};
            default:
                return {0, t.toString().toUpper()};
            }
        }
        return {};
    }

    int pointsOf(const Spot& worked, const Look& look) const {
        for (const auto& [tests, points] : points_)
            if (holds(tests, worked, look))
                return points;
        return 0;
    }

    bool holds(const Tests& tests, const Spot& worked, const Look& look) const {
        using Kind = ScoreCondition::Kind;
        for (const Test& t : tests) {
            bool is = false;
            switch (t.kind) {
            case Kind::SameCountry:
                is = worked.entity >= 0 && worked.entity == own_.entity;
                break;
            case Kind::OtherCountry:
                is = worked.entity >= 0 && worked.entity != own_.entity;
                break;
            case Kind::SameContinent:
                is = worked.continent >= 0 && worked.continent == own_.continent;
                break;
            case Kind::OtherContinent:
                is = worked.continent >= 0 && worked.continent != own_.continent;
                break;
            case Kind::Maritime:
                is = worked.maritime;
                break;
            case Kind::OwnCountry:
                is = own_.entity >= 0 && t.entities[static_cast<size_t>(own_.entity)];
                break;
            case Kind::WorkedCountry:
                is = worked.entity >= 0 && t.entities[static_cast<size_t>(worked.entity)];
                break;
            case Kind::OwnContinent:
                is = own_.continent >= 0 && (t.continents & (1u << own_.continent)) != 0;
                break;
            case Kind::WorkedContinent:
                is = worked.continent >= 0 && (t.continents & (1u << worked.continent)) != 0;
                break;
            case Kind::Band:
                is = t.bands.contains(look.band);
                break;
            case Kind::Mode:
                is = look.mode >= 0 && (t.modes & (1u << look.mode)) != 0;
                break;
            }
            if (is == t.negated)
                return false;
        }
        return true;
    }

    // A spilled text's number, above every packed one.
    quint64 codeOf(const QString& text) {
        const auto it = texts_.constFind(text);
        if (it != texts_.constEnd())
            return *it;
        const quint64 code = kPackedEnd + static_cast<quint64>(texts_.size());
        texts_.insert(text, code);
        return code;
    }

    int indexOfBand(QStringView band) {
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i].data() == band.data() || bands_[i] == band)
                return static_cast<int>(i);
        bands_.push_back(band);
        return static_cast<int>(bands_.size()) - 1;
    }

    static quint32 scopeOf(ScoreScope scope, int band, int mode) {
        switch (scope) {
        case ScoreScope::Once:
            return 0;
        case ScoreScope::Band:
            return static_cast<quint32>(band + 1);
        case ScoreScope::Mode:
            return static_cast<quint32>(mode + 1);
        case ScoreScope::BandMode:
            return static_cast<quint32>((band + 1) * 4 + mode + 1);
        }
        return 0;
    }

    // The row of a band and mode in rows_, a new one added.
    int rowIndexOf(int band, int mode) {
        const int key = band * 4 + (modes_ ? mode : 3);
        if (static_cast<size_t>(key) >= rowIndex_.size())
            rowIndex_.resize(static_cast<size_t>(key) + 1, -1);
        int& index = rowIndex_[static_cast<size_t>(key)];
        if (index < 0) {
            index = static_cast<int>(rows_.size());
            LogScore::Row row;
            row.band = bands_[static_cast<size_t>(band)].toString();
            if (modes_)
                row.mode = kModeGroups[static_cast<size_t>(mode)].toString();
            row.multipliers.assign(rules_.multipliers.size(), 0);
            rows_.push_back(std::move(row));
        }
        return index;
    }

    // A counted QSO as take() files it.
    struct Key {
        const Look* look;
        quint64 call;
        quint64 hash;
        quint32 scope;
        int band;
        int row;
    };

    // The lines of block in log order: first each counted QSO's call, band
    // and row, then the duplicates and multipliers, the memory of each call's
    // place in the table asked for a few QSOs ahead (a million calls do not
    // stay in the cache).
public:
    void take(const ScoreLines& block, LogScore& score) {
        keys_.clear();
        for (const Look& look : block.looks) {
            switch (look.status) {
            case Look::Status::XQso:
                ++score.xQsos;
                continue;
            case Look::Status::Qtc:
                ++score.qtcs;
                continue;
            case Look::Status::OutsidePeriod:
                ++score.outsidePeriod;
                continue;
            case Look::Status::OffContest:
                ++score.offContest;
                continue;
            case Look::Status::Unreadable:
                ++score.unreadable;
                continue;
            case Look::Status::Counted:
                break;
            }
            const int band = indexOfBand(look.band);
            const quint64 call =
                look.callSpilled ? codeOf(block.spill[static_cast<size_t>(look.call)]) : look.call;
            const quint32 scope = scopeOf(rules_.worked, band, look.mode);
            keys_.push_back({&look, call, PairSet::hash(call, scope), scope, band,
                             rowIndexOf(band, look.mode)});
        }
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (i + kAhead < keys_.size())
                worked_.prefetch(keys_[i + kAhead].hash);
            const Key& key = keys_[i];
            const Look& look = *key.look;
            LogScore::Row& row = rows_[static_cast<size_t>(key.row)];
            ++row.qsos;
            if (!worked_.insert(key.call, key.scope, key.hash)) {
                ++row.dupes;
                continue;
            }
            row.points += look.points;
            score.unplaced += look.unplaced ? 1 : 0;
            size_t at = look.firstValue;
            for (size_t m = 0; m < rules_.multipliers.size(); ++m) {
                if ((look.given & (1u << m)) == 0)
                    continue;
                const quint64 given = block.values[at++];
                const quint64 value = (look.spilled & (1u << m)) != 0
                                          ? codeOf(block.spill[static_cast<size_t>(given)])
                                          : given;
                const quint32 scope = scopeOf(rules_.multipliers[m].scope, key.band, look.mode);
                if (multipliers_.insert(value, static_cast<quint32>(m) << 24 | scope))
                    ++row.multipliers[m];
            }
        }
    }

    void finish(LogScore& score) {
        std::sort(rows_.begin(), rows_.end(), [](const LogScore::Row& a, const LogScore::Row& b) {
            const qint64 ea = AdifBands::lowerEdge(a.band);
            const qint64 eb = AdifBands::lowerEdge(b.band);
            if (ea != eb)
                return ea < eb;
            return std::find(kModeGroups.begin(), kModeGroups.end(), a.mode) <
                   std::find(kModeGroups.begin(), kModeGroups.end(), b.mode);
        });
        LogScore::Row& total = score.total;
        total.multipliers.assign(rules_.multipliers.size(), 0);
        qint64 multipliers = 0;
        for (const LogScore::Row& row : rows_) {
            total.qsos += row.qsos;
            total.dupes += row.dupes;
            total.points += row.points;
            for (size_t m = 0; m < row.multipliers.size(); ++m) {
                total.multipliers[m] += row.multipliers[m];
                multipliers +=
                    row.multipliers[m] * rules_.multipliers[m].weights.value(row.band, 1);
            }
        }
        score.rows = std::move(rows_);
        score.multipliers = multipliers;
        switch (rules_.formula) {
        case ScoreFormula::Points:
            score.score = total.points;
            break;
        case ScoreFormula::PointsTimesMults:
            score.score = total.points * multipliers;
            break;
        case ScoreFormula::PointsAndQtcsTimesMults:
            score.score = (total.points + score.qtcs) * multipliers;
            break;
        }
    }

private:
    const Contest& contest_;
    const ScoringRules& rules_;
    const CountryFile& countries_;
    std::vector<QString> prefixes_; // by entity
    std::vector<qint8> continents_; // by entity, in kContinents
    Spot own_;
    std::vector<std::pair<Tests, int>> points_;
    std::vector<Tests> multiplierTests_;
    std::vector<QsoTokenLayout::SideCounts> counts_;
    bool dxccToo_ = false; // a DXCC multiplier beside a count with the WAE list
    bool periodDays_ = false;
    unsigned allowedModes_ = 0x1F; // by kModeCodes
    bool modes_ = false;
    bool qtcs_ = false;
    std::vector<QStringView> bands_;
    std::vector<int> rowIndex_;
    std::vector<LogScore::Row> rows_;
    std::vector<Key> keys_;
    PairSet worked_;
    PairSet multipliers_;
    QHash<QString, quint64> texts_;
};

// The thread of takeLater(): blocks of lines in a queue, taken in turn.
class ScoreCount::Later {
public:
    Later(Impl& impl, LogScore& score) : thread_([this, &impl, &score] { run(impl, score); }) {}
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
        stop();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void stop() noexcept {
        {
            const std::lock_guard lock(mutex_);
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
            if (queue_.empty())
                return;
            ScoreLines lines = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                if (!failure_)
                    impl.take(lines, score);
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

ScoreCount::~ScoreCount() = default;

void ScoreCount::look(QStringView line, QStringView tag, const QsoTokenLayout* laid,
                      const Known* known, Scratch& scratch, ScoreLines& lines) const {
    impl_->look(line, tag, laid, known, scratch, lines);
}

void ScoreCount::take(const ScoreLines& lines, LogScore& score) {
    impl_->take(lines, score);
}

void ScoreCount::takeLater(ScoreLines&& lines, LogScore& score) {
    if (!later_)
        later_ = std::make_unique<Later>(*impl_, score);
    later_->add(std::move(lines));
}

ScoreLines ScoreCount::spareLines() {
    return later_ ? later_->spare() : ScoreLines();
}

void ScoreCount::finish(LogScore& score) {
    if (later_) {
        std::unique_ptr<Later> later = std::move(later_);
        later->close();
    }
    impl_->finish(score);
}

} // namespace ravenquay
