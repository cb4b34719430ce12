// ScoreTally: counted QSOs filed by call, band and mode, the duplicates and first-worked
// multipliers found in tables of pairs, the rows summed into the score.
#include "ScoreTally.h"

#include "AdifBands.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace ravenquay {

namespace {

// The end of ScoreCount's packed texts (40^12): spilled texts are numbered from there.
constexpr quint64 kPackedEnd = 16777216000000000000ull;

} // namespace

// modes_ decides whether rows are split by mode as well as by band. The table's room is bounded at
// both ends: a log of 10,000,000 bytes reserves 100,000 entries, and no size reserves more than
// 2^26.
ScoreTally::ScoreTally(const ScoringRules& rules, qint64 logBytes)
    : rules_(rules), modes_(rules.countsModes()) {
    // Room for a new call every 100 bytes of log, so that the table of a
    // big log seldom grows (a QSO line has some 60 to 80).
    worked_.reserve(static_cast<size_t>(std::clamp<qint64>(logBytes / 100, 0, 1 << 26)));
}

// Numbers texts in the order they first appear: the first gets 40^12, the next one more, so none
// can equal a packed text. Equal texts must come in equal case, which ScoreCount sees to by
// putting them in capitals.
quint64 ScoreTally::codeOf(const QString& text) {
    const auto it = texts_.constFind(text);
    if (it != texts_.constEnd())
        return *it;
    const quint64 code = kPackedEnd + static_cast<quint64>(texts_.size());
    texts_.insert(text, code);
    return code;
}

int ScoreTally::indexOfBand(QStringView band) {
    // The pointer is compared first because views of the same table entry share it; the text
    // comparison catches equal names stored elsewhere. The view is kept, so its text must outlive
    // the tally.
    for (size_t i = 0; i < bands_.size(); ++i)
        if (bands_[i].data() == band.data() || bands_[i] == band)
            return static_cast<int>(i);
    bands_.push_back(band);
    return static_cast<int>(bands_.size()) - 1;
}

// The part of a key that lets the same call or value count anew: band 2 with mode 1 gives 3 * 4 +
// 2 = 14 for BandMode. Numbers of different scopes may coincide, which does no harm, as any one
// rule uses a single scope.
quint32 ScoreTally::scopeOf(ScoreScope scope, int band, int mode) {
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

int ScoreTally::rowIndexOf(int band, int mode) {
    // Each band has four slots: modes 0 to 2, and 3 for rows not split by mode. Band 2 in phone is
    // slot 9, or 11 without modes. A slot of -1 has no row yet; one is made at the band's or
    // mode's first counted QSO.
    const int key = band * 4 + (modes_ ? mode : 3);
    if (static_cast<size_t>(key) >= rowIndex_.size())
        rowIndex_.resize(static_cast<size_t>(key) + 1, -1);
    int& index = rowIndex_[static_cast<size_t>(key)];
    if (index < 0) {
        index = static_cast<int>(rows_.size());
        LogScore::Row row;
        row.band = bands_[static_cast<size_t>(band)].toString();
        if (modes_)
            row.mode = Look::kModeGroups[static_cast<size_t>(mode)].toString();
        row.multipliers.assign(rules_.multipliers.size(), 0);
        rows_.push_back(std::move(row));
    }
    return index;
}

// Works in two passes: the first settles statuses, keys and rows, the second files the QSOs.
// Blocks must come in log order, since the first QSO with a key counts and later ones are
// duplicates. The keys point into block.looks and hold only during this call; rows are kept by
// index because rows_ may grow in the first pass.
void ScoreTally::take(const ScoreLines& block, LogScore& score) {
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
        keys_.push_back(
            {&look, call, PairSet::hash(call, scope), scope, band, rowIndexOf(band, look.mode)});
    }
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < keys_.size(); ++i) {
        // Fetches the table slot of the key eight places ahead, so that it is likely in cache when
        // its turn comes.
        if (i + kAhead < keys_.size())
            worked_.prefetch(keys_[i + kAhead].hash);
        const Key& key = keys_[i];
        const Look& look = *key.look;
        LogScore::Row& row = rows_[static_cast<size_t>(key.row)];
        ++row.qsos;
        // A duplicate stays in row.qsos but adds no points, no multipliers and nothing to
        // score.unplaced.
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
            // The index moves on only for bits set in given, matching the order in which
            // ScoreCount stored the values.
            const quint64 given = block.values[at++];
            const quint64 value = (look.spilled & (1u << m)) != 0
                                      ? codeOf(block.spill[static_cast<size_t>(given)])
                                      : given;
            const quint32 scope = scopeOf(rules_.multipliers[m].scope, key.band, look.mode);
            // The multiplier's index goes in the top byte, so one table serves them all without
            // mixing equal values: multiplier 2 on band 0, counted by band, has 0x02000001. The
            // scope must fit in the lower 24 bits.
            if (multipliers_.insert(value, static_cast<quint32>(m) << 24 | scope))
                ++row.multipliers[m];
        }
    }
}

// To be called once, after the last take(): sorting breaks the indices in rowIndex_, and the rows
// are then moved into score. The totals are added onto what score.total holds, so its counts must
// start at zero.
void ScoreTally::finish(LogScore& score) {
    std::sort(rows_.begin(), rows_.end(), [](const LogScore::Row& a, const LogScore::Row& b) {
        const qint64 ea = AdifBands::lowerEdge(a.band);
        const qint64 eb = AdifBands::lowerEdge(b.band);
        if (ea != eb)
            return ea < eb;
        // Within a band, rows follow the order of kModeGroups. Rows without a mode compare as
        // equal.
        return std::find(Look::kModeGroups.begin(), Look::kModeGroups.end(), a.mode) <
               std::find(Look::kModeGroups.begin(), Look::kModeGroups.end(), b.mode);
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
            // Weights affect only the sum used in the formula: 3 multipliers on a band of weight 2
            // add 6 here but 3 to total.multipliers. A band without a weight counts as 1.
            multipliers += row.multipliers[m] * rules_.multipliers[m].weights.value(row.band, 1);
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
        // Each QTC counts like one point: 100 points, 20 QTCs and 5 multipliers make 600. Without
        // multipliers the product is 0.
        score.score = (total.points + score.qtcs) * multipliers;
        break;
    }
}

} // namespace ravenquay
