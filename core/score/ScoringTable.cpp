// ScoringTable: the scoring table read from its text, one row a contest.
#include "ScoringTable.h"

#include "ContestTable.h"
#include "Failure.h"
#include "ScoreCount.h"
#include "Text.h"
#include "TextFileReader.h"

#include <utility>

namespace ravenquay {

namespace {

// Turns lines of text into ScoringRules and finds them again by contest name. read() hands each
// line that is neither blank nor a comment to parseRow(), which splits it at ':' and passes the
// columns to the helpers for scope, points, multipliers and formula. A fault in a column is thrown
// as a Failure, to which read() adds the file name and line number. Rows collect in rows_ in
// reading order, while byName_ maps a name's key to the index of its newest row, so a file meant
// to override another must be read after it.
ScoreScope parseScope(QStringView word) {
    if (word == u"once")
        return ScoreScope::Once;
    if (word == u"band")
        return ScoreScope::Band;
    if (word == u"mode")
        return ScoreScope::Mode;
    if (word == u"band-mode")
        return ScoreScope::BandMode;
    throw Failure(QStringLiteral("'%1' is no scope (once, band, mode or band-mode)").arg(word));
}

// Folds case as ScoreCondition expects: "K/ve" with lower false becomes K and VE. Empty pieces are
// dropped, but a list with nothing left throws, so a condition that takes values has at least one.
QStringList listOf(QStringView text, bool lower) {
    QStringList values;
    for (const QStringView v : text.split(u'/', Qt::SkipEmptyParts))
        values.append(lower ? v.toString().toLower() : v.toString().toUpper());
    if (values.isEmpty())
        throw Failure(QStringLiteral("'%1' names nothing").arg(text));
    return values;
}

// A condition word, or nothing when word is none.
std::optional<ScoreCondition> parseCondition(QStringView word) {
    using Kind = ScoreCondition::Kind;
    static const std::pair<QStringView, Kind> plain[] = {
        {u"same-country", Kind::SameCountry},
        {u"other-country", Kind::OtherCountry},
        {u"same-continent", Kind::SameContinent},
        {u"other-continent", Kind::OtherContinent},
        {u"maritime", Kind::Maritime},
    };
    for (const auto& [name, kind] : plain)
        if (word == name)
            return ScoreCondition{kind, false, {}};
    const qsizetype eq = word.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    static const std::pair<QStringView, Kind> valued[] = {
        {u"from", Kind::OwnCountry},
        {u"to", Kind::WorkedCountry},
        {u"from-cont", Kind::OwnContinent},
        {u"to-cont", Kind::WorkedContinent},
        {u"band", Kind::Band},
        {u"mode", Kind::Mode},
    };
    const QStringView name = word.first(eq);
    QStringView values = word.sliced(eq + 1);
    for (const auto& [known, kind] : valued) {
        if (name != known)
            continue;
        // A '!' right after '=' negates the whole list, not just its first value: "to=!K/VE" gives
        // WorkedCountry, negated, with K and VE.
        ScoreCondition c{kind, values.startsWith(u'!'), {}};
        if (c.negated)
            values = values.sliced(1);
        c.values = listOf(values, kind == Kind::Band);
        // Only modes are held to a fixed list. The check follows listOf(), so "cw" has already
        // become CW and passes.
        if (kind == Kind::Mode)
            for (const QString& m : std::as_const(c.values))
                if (m != u"CW" && m != u"PH" && m != u"DG")
                    throw Failure(QStringLiteral("'%1' is no mode (CW, PH or DG)").arg(m));
        return c;
    }
    // An unknown name before '=' does not throw here; both callers turn the empty result into
    // their own "is no condition" failure.
    return std::nullopt;
}

// The last word of each part is its points and the words before it are conditions: "from-cont=NA
// 2" becomes one OwnContinent condition worth 2. Empty parts, as after a trailing ';', are
// skipped, yet a column that yields no rule throws. The column's order is kept, because it decides
// which rule wins.
std::vector<PointRule> parsePoints(QStringView column) {
    std::vector<PointRule> rules;
    for (const QStringView part : column.split(u';')) {
        const QList<QStringView> words = text::trim(part).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        PointRule rule;
        bool ok = false;
        rule.points = words.back().toInt(&ok);
        if (!ok || rule.points < 0)
            throw Failure(QStringLiteral("points rule '%1' does not end in a number of points")
                              .arg(text::trim(part)));
        // Stops before the last word, already read as the number, so a lone "1" makes a rule
        // without conditions.
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            std::optional<ScoreCondition> c = parseCondition(words[i]);
            if (!c)
                throw Failure(QStringLiteral("'%1' is no condition").arg(words[i]));
            rule.when.push_back(std::move(*c));
        }
        rules.push_back(std::move(rule));
    }
    if (rules.empty())
        throw Failure(QStringLiteral("no points rule"));
    return rules;
}

// Takes the kind and scope by position, then the remaining words in any order as weights or
// conditions. "dxcc+wae band weight=80m*4/40m*3" gives DxccAndWae per band, with weight 4 on 80m
// and 3 on 40m.
MultiplierRule parseMultiplier(QStringView part) {
    const QList<QStringView> words = text::trim(part).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        throw Failure(
            QStringLiteral("multiplier '%1' needs a kind and a scope").arg(text::trim(part)));
    MultiplierRule m;
    m.name = words[0].toString().toLower();
    static const std::pair<QStringView, MultiplierKind> own[] = {
        {u"dxcc", MultiplierKind::Dxcc},           {u"dxcc+wae", MultiplierKind::DxccAndWae},
        {u"continent", MultiplierKind::Continent}, {u"wpx", MultiplierKind::Wpx},
        {u"call-area", MultiplierKind::CallArea},  {u"call", MultiplierKind::Call},
    };
    bool known = false;
    for (const auto& [name, kind] : own)
        if (m.name == name) {
            m.kind = kind;
            known = true;
        }
    // A name outside the fixed kinds must be a token kind. Report and Serial are token kinds too,
    // but are refused as multipliers.
    if (!known) {
        const std::optional<TokenKind> token = TokenKinds::fromName(m.name);
        if (!token || *token == TokenKind::Report || *token == TokenKind::Serial)
            throw Failure(QStringLiteral("'%1' is no multiplier kind").arg(words[0]));
        m.kind = MultiplierKind::Exchange;
        m.token = *token;
    }
    m.scope = parseScope(words[1]);
    for (qsizetype i = 2; i < words.size(); ++i) {
        // Tested before parseCondition(), which knows no name "weight" and would have the word
        // refused.
        if (words[i].startsWith(u"weight=")) {
            for (const QStringView w : words[i].sliced(7).split(u'/')) {
                const qsizetype star = w.indexOf(u'*');
                bool ok = false;
                // Without a '*' ok stays false, so the check below throws before w.first(star)
                // could be called with -1.
                const int n = star < 0 ? 0 : w.sliced(star + 1).toInt(&ok);
                if (!ok || n < 1)
                    throw Failure(QStringLiteral("weight '%1' is not BAND*N").arg(w));
                // A band given twice keeps its last weight, since insert() replaces the value.
                m.weights.insert(w.first(star).toString().toLower(), n);
            }
            continue;
        }
        std::optional<ScoreCondition> c = parseCondition(words[i]);
        if (!c)
            throw Failure(QStringLiteral("'%1' is no condition").arg(words[i]));
        m.when.push_back(std::move(*c));
    }
    return m;
}

// Folds case and runs of spaces before comparing, so "Points  X  Mults" is read as "points x
// mults".
ScoreFormula parseFormula(QStringView column) {
    QString words;
    for (const QStringView w : column.split(u' ', Qt::SkipEmptyParts))
        words += w.toString().toLower() + u' ';
    // Drops the space added after the last word. An empty column leaves nothing to chop and ends
    // in the throw below.
    words.chop(1);
    if (words == u"points")
        return ScoreFormula::Points;
    if (words == u"points x mults")
        return ScoreFormula::PointsTimesMults;
    if (words == u"(points + qtc) x mults")
        return ScoreFormula::PointsAndQtcsTimesMults;
    throw Failure(QStringLiteral("'%1' is no score formula (points, points x mults or "
                                 "(points + qtc) x mults)")
                      .arg(text::trim(column)));
}

} // namespace

ScoringRules ScoringTable::parseRow(QStringView line) {
    const QList<QStringView> columns = line.split(u':');
    ScoringRules rules;
    // Handled before the column count, as such a row may have just two columns, and before
    // parseScope(), for which "none" is no scope.
    if (columns.size() >= 2 && text::trim(columns[1]) == u"none") {
        rules.name = text::trim(columns[0]).toString();
        // Searches for the second ':' instead of taking columns[2], so a reason that itself
        // contains ':' is kept whole.
        const qsizetype reason = line.indexOf(u':', line.indexOf(u':') + 1);
        rules.unscored = reason < 0 ? QString() : text::trim(line.sliced(reason + 1)).toString();
        // unscored must not stay empty here, because scores() takes an empty one to mean that the
        // row scores.
        if (rules.unscored.isEmpty())
            rules.unscored = QStringLiteral("its rules are not in the scoring table");
        return rules;
    }
    if (columns.size() < 5)
        throw Failure(QStringLiteral("%1 columns, where NAME : WORKED : POINTS : MULTIPLIERS : "
                                     "SCORE [: NOT APPLIED] has at least 5")
                          .arg(columns.size()));
    rules.name = text::trim(columns[0]).toString();
    if (rules.name.isEmpty())
        throw Failure(QStringLiteral("no contest name"));
    rules.worked = parseScope(text::trim(columns[1]));
    rules.points = parsePoints(columns[2]);
    if (text::trim(columns[3]) != u"-")
        for (const QStringView part : columns[3].split(u';'))
            if (!text::trim(part).isEmpty())
                rules.multipliers.push_back(parseMultiplier(part));
    // A QSO's multipliers are kept in a byte of flags.
    if (rules.multipliers.size() > ScoreLook::kMaxMultipliers)
        throw Failure(QStringLiteral("%1 multipliers, where 8 at most are counted")
                          .arg(rules.multipliers.size()));
    rules.formula = parseFormula(columns[4]);
    // Formula and multipliers can be compared only once both columns are parsed: a formula with
    // mults needs at least one multiplier, and "points" allows none.
    if (rules.formula != ScoreFormula::Points && rules.multipliers.empty())
        throw Failure(QStringLiteral("'%1' without multipliers").arg(rules.formulaText()));
    if (rules.formula == ScoreFormula::Points && !rules.multipliers.empty())
        throw Failure(QStringLiteral("multipliers with the formula 'points'"));
    // NOT APPLIED is text to the line's end, ':' and all.
    if (columns.size() >= 6) {
        // The columns are views into line, so the pointer difference is the sixth column's offset
        // in it. Slicing line from there restores what split() cut apart.
        const QStringView first = columns[5];
        rules.notApplied = text::trim(line.sliced(first.data() - line.data())).toString();
    }
    // One such multiplier switches the country list for the whole row.
    for (const MultiplierRule& m : rules.multipliers)
        if (m.kind == MultiplierKind::DxccAndWae)
            rules.countries = CountryList::DxccAndWae;
    return rules;
}

// Parses every line into a local list before touching rows_ or byName_, so a fault in the last
// line adds nothing from the earlier ones.
void ScoringTable::read(const LineList& lines, const QString& fileName) {
    std::vector<std::shared_ptr<const ScoringRules>> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = text::trim(lines.at(i));
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            rows.push_back(std::make_shared<const ScoringRules>(parseRow(line)));
        } catch (const Failure& failure) {
            // i counts blank and comment lines too, so i + 1 is the line's number in the file.
            throw Failure(
                QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(failure.message()));
        }
    }
    for (std::shared_ptr<const ScoringRules>& row : rows) {
        rows_.push_back(std::move(row));
        // An equal key gets its index replaced, while the older row stays in rows_. Pointers
        // handed out by find() therefore stay valid after further reads, as long as the table
        // lives.
        byName_.insert(ContestTable::key(rows_.back()->name),
                       static_cast<qsizetype>(rows_.size()) - 1);
    }
}

void ScoringTable::readFile(const QString& path) {
    read(TextFileReader::readFile(path), path);
}

// The order of files sets which rows win. A Failure from one file passes through, and no partly
// filled table is returned.
ScoringTable ScoringTable::load(const QStringList& files) {
    ScoringTable table;
    for (const QString& file : files)
        table.readFile(file);
    return table;
}

// The name must go through the same ContestTable::key() as in read() to meet the stored one. The
// row returned still belongs to the table.
const ScoringRules* ScoringTable::find(QStringView name) const {
    const auto it = byName_.constFind(ContestTable::key(name));
    return it == byName_.constEnd() ? nullptr : rows_[static_cast<size_t>(*it)].get();
}

const ScoringRules* ScoringTable::find(const Contest& contest) const {
    // The latest row wins where several names of the contest have rows.
    const ScoringRules* found = nullptr;
    // Starts below every index, so the first hit is taken. With names at rows 3 and 17 the result
    // is row 17, whichever name comes first.
    qsizetype latest = -1;
    for (const QString& name : contest.names) {
        const auto it = byName_.constFind(ContestTable::key(name));
        if (it != byName_.constEnd() && *it > latest) {
            latest = *it;
            found = rows_[static_cast<size_t>(*it)].get();
        }
    }
    return found;
}

} // namespace ravenquay
