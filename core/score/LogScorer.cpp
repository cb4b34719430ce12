// LogScorer: the log read twice, its header first, then its QSO lines in
// blocks on every core (each on its own) and in log order (ScoreCount).
#include "LogScorer.h"

#include "BlockPipeline.h"
#include "LinePass.h"
#include "Text.h"
#include "WorkPool.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

using namespace text::literals;

using Lines = LogScorer::Lines;
using Pass = LogScorer::Pass;

// The header values the score needs.
struct Header {
    QString callsign;
    QString contest;
    std::optional<qint64> claimed;
    qint64 claimedLine = 0;
    // A value holds U+FFFD: bytes that were not the UTF-8 the log was read as.
    bool malformed = false;
};

Header readHeader(const Pass& pass) {
    Header h;
    const Lines next = pass();
    QStringView line;
    qint64 number = 0;
    bool qsos = false;
    while (next(line)) {
        ++number;
        const QStringView tag = text::tagOf(line);
        if (text::equals(tag, u"QSO"_sv) || text::equals(tag, u"X-QSO"_sv) ||
            text::equals(tag, u"QTC"_sv)) {
            qsos = true;
            // Header lines after the QSO lines are rare: read on only for what is missing.
            if (!h.callsign.isEmpty() && !h.contest.isEmpty())
                break;
            continue;
        }
        const QString value = text::valueOf(line).toString();
        h.malformed = h.malformed || value.contains(QChar::ReplacementCharacter);
        if (text::equals(tag, u"CALLSIGN"_sv) && h.callsign.isEmpty())
            h.callsign = value.toUpper();
        else if (text::equals(tag, u"CONTEST"_sv) && h.contest.isEmpty())
            h.contest = value;
        else if (text::equals(tag, u"CLAIMED-SCORE"_sv) && !h.claimed && !qsos) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (ok && n >= 0) {
                h.claimed = n;
                h.claimedLine = number;
            }
        }
    }
    return h;
}

QString placeText(const StationPlace& p) {
    return QStringLiteral("%1, %2, CQ zone %3, ITU zone %4")
        .arg(p.prefix, p.continent)
        .arg(p.cqZone)
        .arg(p.ituZone);
}

} // namespace

LogScorer::Begun LogScorer::begin(const Pass& pass, QStringView wanted, qint64 logBytes) const {
    const ContestTable& contests = contests_;
    const ScoringTable& scoring = scoring_;
    const CountryFile* countries = countries_;
    Begun begun;
    LogScore& score = begun.score;
    const Header header = readHeader(pass);
    begun.malformedHeader = header.malformed;
    score.claimed = header.claimed;
    score.claimedLine = header.claimedLine;
    score.station = header.callsign;
    const QString name = wanted.isEmpty() ? header.contest : wanted.toString();
    if (countries)
        score.countryFile = countries->path();
    if (!countries) {
        score.unscored = QStringLiteral("no country file: put cty.dat beside the program or in "
                                        "the config folder, or name it with --cty");
        return begun;
    }
    if (countries->isEmpty()) {
        score.unscored =
            QStringLiteral("the country file %1 holds no countries").arg(countries->path());
        return begun;
    }
    score.countryFileVersion = countries->version();
    if (name.isEmpty()) {
        score.unscored = QStringLiteral("no CONTEST line names the contest");
        return begun;
    }
    const Contest* contest = contests.find(name);
    if (!contest) {
        score.unscored = QStringLiteral("contest '%1' is not in the contest table").arg(name);
        return begun;
    }
    score.contest = contest->names.value(0);
    const ScoringRules* rules = scoring.find(*contest);
    if (!rules) {
        score.unscored =
            QStringLiteral("%1 has no row in the scoring table (SCORING.txt)").arg(score.contest);
        return begun;
    }
    if (!rules->scores()) {
        score.unscored = QStringLiteral("%1 is not scored: %2").arg(score.contest, rules->unscored);
        return begun;
    }
    if (header.callsign.isEmpty()) {
        score.unscored = QStringLiteral("no CALLSIGN: the score counts from where the station is");
        return begun;
    }
    StationPlace own = countries->locate(header.callsign, rules->countries);
    if (!own.placed()) {
        score.unscored =
            QStringLiteral("the country file does not place the CALLSIGN %1").arg(header.callsign);
        return begun;
    }
    score.stationPlace = placeText(own);
    for (const MultiplierRule& m : rules->multipliers)
        score.multiplierNames.append(m.name);
    score.formula = rules->formulaText();
    score.notApplied = rules->notApplied;
    begun.count =
        std::make_unique<ScoreCount>(*contest, *rules, *countries, header.callsign, logBytes);
    return begun;
}

namespace {

// A block of the log's lines on its way through the count.
struct Block {
    QString text;
    std::vector<qsizetype> ends;
    ScoreLines lines;

    QStringView line(size_t i) const {
        const qsizetype start = i == 0 ? 0 : ends[i - 1];
        return QStringView(text).sliced(start, ends[i] - start);
    }
};

// A log from this size on is scored on half the cores (the check runs beside).
constexpr qint64 kParallelBytes = qint64{4} << 20;
constexpr qsizetype kBlockChars = qsizetype{1} << 20;

// The second pass over the log: its lines through count in blocks.
void countLines(ScoreCount& count, const LogScorer::Pass& pass, qint64 logBytes, LogScore& score) {
    const LogScorer::Lines next = pass();
    std::vector<Block> spare;
    BlockPipeline::run<Block>(
        WorkPool(logBytes >= kParallelBytes ? std::max(2, WorkPool::processors() / 2) : 1),
        [&](Block& block, size_t /*i*/) {
            if (!spare.empty()) {
                block = std::move(spare.back());
                spare.pop_back();
            }
            block.text.reserve(kBlockChars + 4096);
            QStringView line;
            while (block.text.size() < kBlockChars && next(line)) {
                block.text.append(line);
                block.ends.push_back(block.text.size());
            }
            return !block.ends.empty();
        },
        [&count](Block& block) {
            ScoreCount::Scratch scratch;
            block.lines.looks.reserve(block.ends.size());
            for (size_t i = 0; i < block.ends.size(); ++i) {
                const QStringView line = block.line(i);
                count.look(line, text::tagOf(line), nullptr, nullptr, scratch, block.lines);
            }
        },
        [&](Block& block) {
            count.take(block.lines, score);
            block.text.resize(0);
            block.ends.clear();
            block.lines.clear();
            spare.push_back(std::move(block));
            return true;
        });
    count.finish(score);
}

LogScore scoreLog(const LogScorer& scorer, const LogScorer::Pass& pass, QStringView wanted,
                  qint64 logBytes, bool* malformedHeader = nullptr) {
    LogScorer::Begun begun = scorer.begin(pass, wanted, logBytes);
    if (malformedHeader)
        *malformedHeader = begun.malformedHeader;
    if (begun.count)
        countLines(*begun.count, pass, logBytes, begun.score);
    return std::move(begun.score);
}

} // namespace

LogScorer::LogScorer(const ContestTable& contests, const ScoringTable& scoring,
                     const CountryFile* countries)
    : contests_(contests), scoring_(scoring), countries_(countries) {}

LogScore LogScorer::score(const LineList& lines, QStringView contest) const {
    return scoreLog(*this, LinePass::over(lines), contest, lines.size() * 40);
}

LogScore LogScorer::score(QByteArrayView bytes, QStringView contest) const {
    return scoreLog(*this, LinePass::over(bytes), contest, bytes.size());
}

LogScore LogScorer::score(const LogSource& log, const std::optional<TextEncoding>& markless,
                          QStringView contest) const {
    TextEncoding encoding = markless.value_or(TextEncoding());
    bool malformed = false;
    const LinePass::Pass pass = LinePass::over(log, encoding, malformed);
    bool malformedHeader = false;
    LogScore score = scoreLog(*this, pass, contest, log.size(), &malformedHeader);
    // A log that is not the UTF-8 it was read as was written in a legacy code
    // page: counted again in that one. A log not scored may not have been
    // read to its end: its header tells.
    if ((malformed || malformedHeader) && !markless) {
        encoding = log.guessLegacy();
        score = scoreLog(*this, pass, contest, log.size());
    }
    return score;
}

} // namespace ravenquay