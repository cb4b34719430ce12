// ContestTable: the table's notation read, and contests looked up by name.
#include "ContestTable.h"

#include "AdifBands.h"
#include "AdifValues.h"
#include "AsciiTransliterator.h"
#include "CallPlace.h"
#include "Failure.h"
#include "Text.h"
#include "TextFileReader.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ravenquay {

namespace {

// "district(287,209)" or a plain kind.
ExchangeToken parseToken(QStringView word) {
    // A null entities means the word has no '(' at all. An empty "district()" gives a view that is
    // empty but not null, so the checks below can tell the two apart.
    QStringView name = word;
    QStringView entities;
    if (const qsizetype open = word.indexOf(u'('); open >= 0) {
        if (!word.endsWith(u')'))
            throw Failure(QStringLiteral("'%1' lacks its closing ')'").arg(word));
        name = word.first(open);
        // For "district(287,209)" open is 8 and the size 17, so 17 - 8 - 2 = 7 characters are
        // kept: "287,209".
        entities = word.sliced(open + 1, word.size() - open - 2);
    }
    const std::optional<TokenKind> kind = TokenKinds::fromName(name);
    if (!kind)
        throw Failure(QStringLiteral("unknown token kind '%1'").arg(word));
    ExchangeToken token{*kind, {}};
    // A list, even an empty one, is refused for every kind but District, so a stray "(...)" is
    // reported instead of being dropped.
    if (*kind != TokenKind::District) {
        if (!entities.isNull())
            throw Failure(QStringLiteral("'%1' takes no list").arg(name));
        return token;
    }
    if (entities.isNull())
        throw Failure(QStringLiteral("district needs its DXCC entities, as district(287)"));
    // split() keeps empty parts, so "district()" and "district(287,)" end in the number check
    // below with an empty text and throw.
    for (const QStringView e : entities.split(u',')) {
        bool ok = false;
        const int dxcc = e.trimmed().toInt(&ok);
        if (!ok || dxcc < 1 || dxcc > 999)
            throw Failure(QStringLiteral("'%1' is no DXCC entity number").arg(e.trimmed()));
        token.entities.append(dxcc);
    }
    return token;
}

// The places an alternative may be tagged with.
constexpr std::array<QStringView, 8> kPlaces{u"W", u"KL", u"KH", u"KP", u"VE", u"XE", u"NA", u"DX"};

// "[W/VE]": the places, in capitals.
QStringList parsePlaces(QStringView word) {
    // The caller has seen the '[', so a word that passes this check has at least two characters
    // and the size - 2 below cannot go negative.
    if (!word.endsWith(u']'))
        throw Failure(QStringLiteral("'%1' lacks its closing ']'").arg(word));
    QStringList places;
    // "[W/VE]" has 6 characters; the 4 from index 1 on are split into W and VE. The caller splits
    // at blanks first, so a tag has to be written without blanks inside.
    for (const QStringView p : word.sliced(1, word.size() - 2).split(u'/')) {
        const QString place = p.trimmed().toString().toUpper();
        if (std::find(kPlaces.begin(), kPlaces.end(), place) == kPlaces.end())
            throw Failure(QStringLiteral("'%1' is no place (W, KL, KH, KP, VE, XE, NA or DX)")
                              .arg(p.trimmed()));
        places.append(place);
    }
    return places;
}

// Reads one side, its alternatives separated by '|'. places is written when at least one
// alternative has a tag and left untouched otherwise, so for a new Contest an empty vector means
// that the side has no tags.
std::vector<ExchangeTemplate> parseSide(QStringView column, QStringView side,
                                        std::vector<QStringList>& places) {
    std::vector<ExchangeTemplate> alternatives;
    std::vector<QStringList> tags;
    bool tagged = false;
    for (const QStringView alternative : column.split(u'|')) {
        ExchangeTemplate exchange;
        QStringList placesOf;
        for (const QStringView word : alternative.split(u' ', Qt::SkipEmptyParts)) {
            // A tag counts as one when no token and no other tag stands before it in its
            // alternative. A '[' word later on goes to parseToken like any other word.
            if (word.startsWith(u'[') && exchange.empty() && placesOf.isEmpty()) {
                placesOf = parsePlaces(word.trimmed());
                tagged = true;
                continue;
            }
            exchange.push_back(parseToken(word.trimmed()));
        }
        // One entry for each alternative, tagged or not, keeps tags and alternatives in step by
        // index: "rst state | [DX] rst power" gives an empty list, then DX.
        tags.push_back(placesOf);
        // An empty column still splits into one empty alternative and ends here, so a row that
        // parses has at least one template on each side. Contest::outsideTable() relies on this,
        // as it takes an empty sent for a contest outside the table.
        if (exchange.empty())
            throw Failure(QStringLiteral("the %1 exchange has an empty alternative").arg(side));
        alternatives.push_back(std::move(exchange));
    }
    if (tagged)
        places = std::move(tags);
    return alternatives;
}

// The codes of Cabrillo's mode column that a contest can be held in.
constexpr std::array<QStringView, 5> kModeCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};

} // namespace

bool ContestTable::isModeCode(QStringView code) noexcept {
    return std::find(kModeCodes.begin(), kModeCodes.end(), code) != kModeCodes.end();
}

namespace {

// "CW PH", letters in any case, as upper-case codes; empty for "*" or nothing (any mode).
QStringList parseModes(QStringView column) {
    // An empty list stands for any mode, so a word that is no mode has to throw: skipping it could
    // turn a restricted contest into one open to all modes.
    QStringList modes;
    if (column == u"*")
        return modes;
    for (const QStringView word : column.split(u' ', Qt::SkipEmptyParts)) {
        const QString code = word.trimmed().toString().toUpper();
        if (std::find(kModeCodes.begin(), kModeCodes.end(), code) == kModeCodes.end())
            throw Failure(QStringLiteral("'%1' is no Cabrillo mode (CW, PH, FM, RY or DG)")
                              .arg(word.trimmed()));
        // A code written twice is kept once, in the place of its first mention.
        if (!modes.contains(code))
            modes.append(code);
    }
    return modes;
}

// "160m 20m 2m", ADIF's band names, letters in any case, in lower case as
// ADIF spells them; empty for "*" or nothing (any band).
QStringList parseBands(QStringView column) {
    QStringList bands;
    if (column == u"*")
        return bands;
    for (const QStringView word : column.split(u' ', Qt::SkipEmptyParts)) {
        if (AdifBands::lowerEdge(word.trimmed()) < 0)
            throw Failure(QStringLiteral("'%1' is no ADIF band (such as 20m, 2m or 70cm)")
                              .arg(word.trimmed()));
        // Put in lower case before the duplicate check, so that two spellings of one band leave
        // one entry.
        const QString band = word.trimmed().toString().toLower();
        if (!bands.contains(band))
            bands.append(band);
    }
    return bands;
}

// Turns one trimmed line into a Contest, or throws Failure without file or line, which read() puts
// in front. The codes and callPlace pointers are still null in the result; read() sets them.
Contest parseRow(QStringView line) {
    // Every ':' separates columns, so no field, the period included, can hold one.
    const QList<QStringView> columns = line.split(u':');
    if (columns.size() < 4 || columns.size() > 7)
        throw Failure(QStringLiteral("expected NAMES : CONTEST_ID : SENT : RECEIVED "
                                     "[: MODES [: BANDS [: PERIOD]]], found %1 column%2")
                          .arg(columns.size())
                          .arg(columns.size() == 1 ? QString() : QStringLiteral("s")));
    Contest contest;
    // Empty names, as from a trailing comma, are skipped; a row with no name left is refused
    // below. So names.front() exists for every row of the table, as nearestNames() needs.
    for (const QStringView name : columns[0].split(u','))
        if (!name.trimmed().isEmpty())
            contest.names.append(name.trimmed().toString());
    if (contest.names.isEmpty())
        throw Failure(QStringLiteral("no contest name"));
    const QStringView id = columns[1].trimmed();
    if (id.isEmpty())
        throw Failure(QStringLiteral("no CONTEST_ID (write - for none)"));
    for (const QChar c : id)
        if (c.unicode() < 32 || c.unicode() > 126)
            throw Failure(QStringLiteral("the CONTEST_ID '%1' is not printable ASCII").arg(id));
    if (id != u"-")
        contest.adifId = id.toString();
    contest.sent = parseSide(columns[2].trimmed(), u"sent", contest.sentPlaces);
    contest.received = parseSide(columns[3].trimmed(), u"received", contest.receivedPlaces);
    // The optional columns count by position: to limit the bands alone, the mode column is still
    // written, as "*" or left blank between its colons.
    if (columns.size() > 4)
        contest.modes = parseModes(columns[4].trimmed());
    if (columns.size() > 5)
        contest.bands = parseBands(columns[5].trimmed());
    if (columns.size() > 6)
        contest.period = ContestPeriod::parse(columns[6]);
    return contest;
}

} // namespace

namespace {

// Used by both key() and wordsOf(). The two must agree on separators, because find() looks up
// joined words among keys made by key().
constexpr bool isSeparator(QChar c) noexcept {
    return c == u' ' || c == u'\t' || c == u'-' || c == u'_' || c == u'/' || c == u'.';
}

constexpr bool isDigit(QChar c) noexcept {
    // Takes ASCII digits alone, where QChar::isDigit() would also take the digits of other
    // scripts.
    return c >= u'0' && c <= u'9';
}

// 1900-2099 in four digits.
bool isYear(QStringView word) noexcept {
    return word.size() == 4 && std::all_of(word.begin(), word.end(), isDigit) &&
           (word.startsWith(u"19") || word.startsWith(u"20"));
}

// Edits (insert, delete, change, swap of neighbours) between a and b, or
// limit + 1 once they are more than limit. rows: room for the three rows of
// the count, kept from one call to the next.
int distance(QStringView a, QStringView b, int limit, std::array<std::vector<int>, 3>& rows) {
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    for (std::vector<int>& r : rows)
        r.resize(static_cast<size_t>(m + 1));
    // The names are references to the three vectors. What an earlier call left in them does no
    // harm: last is filled here, row is written from the left as it is read, and before is read
    // from the second row on.
    auto& [before, last, row] = rows;
    for (qsizetype j = 0; j <= m; ++j)
        last[static_cast<size_t>(j)] = static_cast<int>(j);
    // Row 0 starts with a count of 0, so its least is 0 and the early exit cannot be taken in the
    // first row.
    int lastLeast = 0; // the least count of the row before
    for (qsizetype i = 1; i <= n; ++i) {
        row[0] = static_cast<int>(i);
        int least = row[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const auto at = static_cast<size_t>(j);
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to a cell: the count above or to the left plus one for a letter left
            // out or put in, or the diagonal one plus change, which is 0 for equal letters.
            int best = std::min(std::min(last[at], row[at - 1]) + 1, last[at - 1] + change);
            // Two neighbours swapped cost one edit from two rows up and two columns left: QCWW
            // against CQWW comes to before[0] + 1 = 1 at i = j = 2, where two changes would cost
            // 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, before[at - 2] + 1);
            row[at] = best;
            least = std::min(least, best);
        }
        // A count comes from the row before, or from the one before that
        // plus one: once both rows exceed limit, every later one does.
        if (least > limit && lastLeast > limit)
            return limit + 1;
        lastLeast = least;
        // The two swaps turn the rows round without copying counts: last becomes before, row
        // becomes last, and the oldest buffer becomes row, to be overwritten next.
        std::swap(before, last);
        std::swap(last, row);
    }
    // After the swaps the finished row is in last. With an empty a the loop does not run, and last
    // still holds the starting row, whose end is m.
    return std::min(last[static_cast<size_t>(m)], limit + 1);
}

} // namespace

QString ContestTable::key(QStringView name) {
    QString k;
    k.reserve(name.size());
    for (const QChar c : name)
        if (!isSeparator(c))
            k.append(c.toUpper());
    return k;
}

// codes and callPlace stay null and both sides stay empty, so outsideTable() is true and placeOf()
// goes by CallPlace::of().
Contest ContestTable::outside(QStringView name) {
    Contest contest;
    const QString trimmed = name.trimmed().toString();
    contest.names.append((AsciiTransliterator::isPrintableAscii(trimmed)
                              ? trimmed
                              : AsciiTransliterator().toAscii(trimmed).trimmed())
                             .toUpper());
    return contest;
}

QStringView ContestTable::regionOrModeWords() noexcept {
    // Upper case with single blanks between: find() splits this text at each blank and compares
    // the words exactly with those of wordsOf().
    return u"DX NA SA EU AS AF OC W VE CW SSB PH RTTY RY DIGI DIGITAL DG FM MIXED MIX";
}

// Splits at the separators of isSeparator(). "SA-10-CW 2024" gives SA, 10 and CW, which find()
// joins again to SA10CW.
QStringList ContestTable::wordsOf(QStringView name) {
    QStringList words;
    qsizetype i = 0;
    while (i < name.size()) {
        while (i < name.size() && isSeparator(name[i]))
            ++i;
        const qsizetype start = i;
        while (i < name.size() && !isSeparator(name[i]))
            ++i;
        // Nothing but separators was left at the end of the name; i is now at its size, so the
        // loop ends.
        if (i == start)
            continue;
        QString word = name.sliced(start, i - start).toString().toUpper();
        if (isYear(word) || word == u"CONTEST")
            continue;
        // A year written onto the name: CQWPX2023.
        if (word.size() > 4 && isYear(QStringView(word).last(4)) &&
            word[word.size() - 5].isLetter())
            word.chop(4);
        // A year straight after a digit stays on, since it can't be told where the number ends:
        // SA102024 is kept whole.
        words.append(word);
    }
    return words;
}

namespace {

// "= state PQ QC": the key and ADIF's value (empty for "-").
std::pair<QString, QString> parseCode(QStringView line) {
    // The caller has seen the '=', which sliced(1) drops. "= state PQ QC" leaves the three words
    // state, PQ and QC.
    const QList<QStringView> words = line.sliced(1).split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3)
        throw Failure(QStringLiteral("expected = KIND CODE ADIF, found %1 word%2 after '='")
                          .arg(words.size())
                          .arg(words.size() == 1 ? QString() : QStringLiteral("s")));
    const std::optional<TokenKind> kind = TokenKinds::fromName(words[0]);
    if (!kind || (*kind != TokenKind::State && *kind != TokenKind::Section))
        throw Failure(QStringLiteral("'%1' is no kind of code (state or sect)").arg(words[0]));
    // The kind decides which ADIF list the value is checked against; "-" is let through below
    // whatever this says.
    const bool valid = *kind == TokenKind::State ? AdifValues::isUsStateOrCanadianProvince(words[2])
                                                 : AdifValues::isArrlSection(words[2]);
    if (words[2] != u"-" && !valid)
        throw Failure(QStringLiteral("'%1' is no ADIF %2 (write - for none)")
                          .arg(words[2], words[0].toString().toLower()));
    return {ExchangeFit::codeKey(*kind, words[1]),
            words[2] == u"-" ? QString() : words[2].toString().toUpper()};
}

} // namespace

// Works in two steps: every line is parsed into local lists first, and the table is changed after
// the last one has passed. A Failure in any line therefore leaves rows, names and codes untouched.
// Keep anything that can throw Failure in the first step.
void ContestTable::read(const LineList& lines, const QString& fileName) {
    std::vector<std::shared_ptr<const Contest>> rows;
    std::vector<std::pair<QString, QString>> codes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = text::trim(lines.at(i));
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            if (line.startsWith(u'=')) {
                codes.push_back(parseCode(line));
                continue;
            }
            Contest contest = parseRow(line);
            // The pointer is shared, not the codes as they are now, so a code line further down,
            // or in a file read later, also serves this row.
            contest.codes = codes_;
            contest.callPlace = callPlace_;
            rows.push_back(std::make_shared<const Contest>(std::move(contest)));
        } catch (const Failure& failure) {
            // Lines are counted from 1, blank and comment lines included, so the number is the one
            // a text editor shows.
            throw Failure(
                QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(failure.message()));
        }
    }
    for (auto& [key, adif] : codes)
        codes_->insert(key, adif);
    for (std::shared_ptr<const Contest>& row : rows) {
        rows_.push_back(std::move(row));
        // insert() replaces an earlier entry, which is how a later row takes a name over. The
        // earlier row stays in rows_, as removing it would shift the indexes that byName_ holds.
        for (const QString& name : rows_.back()->names)
            byName_.insert(key(name), static_cast<qsizetype>(rows_.size()) - 1);
    }
}

void ContestTable::readFile(const QString& path) {
    read(TextFileReader::readFile(path), path);
}

// Assigns to the object the rows already point to. A new pointer in callPlace_ would reach the
// rows read afterwards but not those before. A copy of the table shares the object too, and so
// changes with it.
void ContestTable::setCountryFile(std::shared_ptr<const CountryFile> countries) {
    *callPlace_ = CallPlace(std::move(countries));
}

// The order of files matters, as names in a later file win over those in an earlier one. A Failure
// in any file leaves the caller without a table.
ContestTable ContestTable::load(const QStringList& files) {
    ContestTable table;
    for (const QString& file : files)
        table.readFile(file);
    return table;
}

// Expects a key as key() makes it. The contest belongs to rows_, which holds pointers, so the
// result stays valid when more rows are read.
const Contest* ContestTable::findKey(const QString& key) const {
    const auto it = byName_.constFind(key);
    return it == byName_.constEnd() ? nullptr : rows_[static_cast<size_t>(*it)].get();
}

// Goes from the most exact form to the loosest: "SA-10-CW 2024" is looked up as SA10CW2024, then
// SA10CW, then SA10. The order keeps a row that carries a year or mode in its name ahead of a more
// general one.
const Contest* ContestTable::find(QStringView name) const {
    if (const Contest* c = findKey(key(name)))
        return c;
    QStringList words = wordsOf(name);
    if (words.isEmpty())
        return nullptr;
    if (const Contest* c = findKey(words.join(QString())))
        return c;
    const QList<QStringView> suffixes = regionOrModeWords().split(u' ');
    // The last remaining word is kept even if it is a region or mode, so no empty key is looked
    // up. The loop stops at the first word from the end that is not in the list.
    while (words.size() > 1 && suffixes.contains(QStringView(words.back()))) {
        words.removeLast();
        if (const Contest* c = findKey(words.join(QString())))
            return c;
    }
    return nullptr;
}

QStringList ContestTable::nearestNames(QStringView name, int max) const {
    // Years and the word CONTEST are left out here too, so that they do not count as edits.
    const QString wanted = wordsOf(name).join(QString());
    if (wanted.isEmpty() || max <= 0)
        return {};
    // The nearest name of each row, its distance and the row.
    std::vector<std::pair<int, qsizetype>> close;
    // The least distance found for each row, -1 while none of its names is close.
    std::vector<int> best(rows_.size(), -1);
    std::array<std::vector<int>, 3> rows;
    for (auto it = byName_.constBegin(); it != byName_.constEnd(); ++it) {
        const QString& k = it.key();
        const qsizetype shorter = std::min(k.size(), wanted.size());
        // One edit for every three letters of the shorter name, but at least one: SA10M (5) allows
        // 1, CQWWCW (6) allows 2.
        const qsizetype allowed = std::max<qsizetype>(1, shorter / 3);
        int d = 0;
        // At least two letters are asked for, or a single letter would be close to every name that
        // starts with it.
        if (shorter >= 2 && (k.startsWith(wanted) || wanted.startsWith(k))) {
            // One beginning the other (CQWW, CQWWCW) is close, however long the rest.
            d = k.size() == wanted.size() ? 0 : 1;
        } else {
            // Names differing in length by more than is allowed are at least
            // that far apart: a long CONTEST value costs no distance to each
            // name of the table.
            if (std::abs(k.size() - wanted.size()) > allowed)
                continue;
            d = distance(wanted, k, static_cast<int>(allowed), rows);
        }
        if (d > allowed)
            continue;
        // A row may be reached by several names; the nearest counts, and the row is listed once.
        int& b = best[static_cast<size_t>(*it)];
        if (b < 0 || d < b)
            b = d;
    }
    for (size_t r = 0; r < rows_.size(); ++r)
        if (best[r] >= 0)
            close.emplace_back(best[r], static_cast<qsizetype>(r));
    // Pairs sort by distance, then by row number, so rows equally near come in table order.
    std::sort(close.begin(), close.end());
    QStringList names;
    for (const auto& [d, r] : close) {
        if (names.size() >= max)
            break;
        names.append(rows_[static_cast<size_t>(r)]->names.front());
    }
    return names;
}

QString ContestTable::notInTable(QStringView name, QStringView then) const {
    const QStringList nearest = nearestNames(name);
    return QStringLiteral("contest '%1' is not in the contest table%2; %3; add the name to "
                          "CONTESTS.txt")
        .arg(name.trimmed(),
             nearest.isEmpty() ? QString()
                               : QStringLiteral(" (nearest: %1)").arg(nearest.join(u", ")),
             then);
}

// A row with several names appears several times in byName_, in no fixed order; sorting and
// unique() give each row once, in table order. Rows that lost all their names do not appear.
std::vector<const Contest*> ContestTable::contests() const {
    std::vector<qsizetype> used;
    for (const qsizetype i : byName_)
        used.push_back(i);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<const Contest*> all;
    for (const qsizetype i : used)
        all.push_back(rows_[static_cast<size_t>(i)].get());
    return all;
}

} // namespace ravenquay
