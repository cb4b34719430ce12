/*
 * Reads contest tables, one contest a line in columns parted by colons, and checks exchange tokens
 * against them. read() turns each line into an immutable row through parseRow() and its helpers,
 * which throw a Failure for anything they do not understand, then enters the row's names in an
 * index by key(). Lookups go through that index, so a later row takes over a name from an earlier
 * one. fit() then matches a record's tokens to a row's alternatives by means of fits(), and uses
 * describe() to say what was wanted.
 */
#include "ContestTable.h"

#include "AdifBands.h"
#include "AdifValues.h"
#include "Failure.h"
#include "Text.h"
#include "TextFileReader.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace ravenquay {

namespace {

bool isDx(QStringView token) {
    return token.compare(u"DX", Qt::CaseInsensitive) == 0;
}

// "district(287,209)" or a plain kind.
ExchangeToken parseToken(QStringView word) {
    QStringView name = word;
    QStringView entities;
    if (const qsizetype open = word.indexOf(u'('); open >= 0) {
        if (!word.endsWith(u')'))
            throw Failure(QStringLiteral("'%1' lacks its closing ')'").arg(word));
        name = word.first(open);
        // For "district(287,209)" open is 8 and the size 17, so 7 characters from position 9 are
        // taken: "287,209".
        entities = word.sliced(open + 1, word.size() - open - 2);
    }
    const std::optional<TokenKind> kind = TokenKinds::fromName(name);
    if (!kind)
        throw Failure(QStringLiteral("unknown token kind '%1'").arg(word));
    ExchangeToken token{*kind, {}};
    if (*kind != TokenKind::District) {
        // isNull() tells no parentheses from empty ones: a kind that takes no list is refused even
        // with "()" after it.
        if (!entities.isNull())
            throw Failure(QStringLiteral("'%1' takes no list").arg(name));
        return token;
    }
    if (entities.isNull())
        throw Failure(QStringLiteral("district needs its DXCC entities, as district(287)"));
    // Empty parts are kept, so "287,,209" and "district()" fail as no entity number instead of
    // passing with fewer entities.
    for (const QStringView e : entities.split(u',')) {
        bool ok = false;
        const int dxcc = e.trimmed().toInt(&ok);
        if (!ok || dxcc < 1 || dxcc > 999)
            throw Failure(QStringLiteral("'%1' is no DXCC entity number").arg(e.trimmed()));
        token.entities.append(dxcc);
    }
    return token;
}

// A bar parts the alternatives and spaces part the tokens: "A | B C" gives two templates, of one
// and two tokens. As the spaces are split first, an entity list cannot contain one.
std::vector<ExchangeTemplate> parseSide(QStringView column, QStringView side) {
    std::vector<ExchangeTemplate> alternatives;
    for (const QStringView alternative : column.split(u'|')) {
        ExchangeTemplate exchange;
        for (const QStringView word : alternative.split(u' ', Qt::SkipEmptyParts))
            exchange.push_back(parseToken(word.trimmed()));
        // An empty column ends here too, since splitting it still gives one empty part.
        if (exchange.empty())
            throw Failure(QStringLiteral("the %1 exchange has an empty alternative").arg(side));
        alternatives.push_back(std::move(exchange));
    }
    return alternatives;
}

// The codes of Cabrillo's mode column that a contest can be held in.
constexpr std::array<QStringView, 5> kModeCodes{u"CW", u"PH", u"FM", u"RY", u"DG"};

// "CW PH", letters in any case, as upper-case codes; empty for "*" or nothing (any mode).
QStringList parseModes(QStringView column) {
    QStringList modes;
    // Only a lone "*" means any mode; beside other words it is refused as an unknown code.
    if (column == u"*")
        return modes;
    for (const QStringView word : column.split(u' ', Qt::SkipEmptyParts)) {
        const QString code = word.trimmed().toString().toUpper();
        if (std::find(kModeCodes.begin(), kModeCodes.end(), code) == kModeCodes.end())
            throw Failure(QStringLiteral("'%1' is no Cabrillo mode (CW, PH, FM, RY or DG)")
                              .arg(word.trimmed()));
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
        // A negative edge marks a name that is no band. The check comes before the change to lower
        // case, so the message shows the word as written.
        if (AdifBands::lowerEdge(word.trimmed()) < 0)
            throw Failure(QStringLiteral("'%1' is no ADIF band (such as 20m, 2m or 70cm)")
                              .arg(word.trimmed()));
        const QString band = word.trimmed().toString().toLower();
        if (!bands.contains(band))
            bands.append(band);
    }
    return bands;
}

// Four columns are required and up to three more may follow. Since every colon parts columns, no
// column can contain one itself.
Contest parseRow(QStringView line) {
    const QList<QStringView> columns = line.split(u':');
    if (columns.size() < 4 || columns.size() > 7)
        throw Failure(QStringLiteral("expected NAMES : CONTEST_ID : SENT : RECEIVED "
                                     "[: MODES [: BANDS [: PERIOD]]], found %1 column%2")
                          .arg(columns.size())
                          .arg(columns.size() == 1 ? QString() : QStringLiteral("s")));
    Contest contest;
    // Empty names, as after a trailing comma, are passed over; only a column with no name at all
    // is an error.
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
    // "-" leaves adifId empty, and ContestChoice::named() passes over such rows when it compares
    // CONTEST_IDs.
    if (id != u"-")
        contest.adifId = id.toString();
    contest.sent = parseSide(columns[2].trimmed(), u"sent");
    contest.received = parseSide(columns[3].trimmed(), u"received");
    if (columns.size() > 4)
        contest.modes = parseModes(columns[4].trimmed());
    if (columns.size() > 5)
        contest.bands = parseBands(columns[5].trimmed());
    if (columns.size() > 6)
        contest.period = ContestPeriod::parse(columns[6]);
    return contest;
}

} // namespace

// " cq_ww cw " becomes "CQ-WW-CW". Characters are replaced one for one, so two spaces inside a
// name give two hyphens and a different key. Whatever is compared with a key must have gone
// through here as well.
QString ContestTable::key(QStringView name) {
    QString k = name.trimmed().toString().toUpper();
    for (QChar& c : k)
        if (c == u' ' || c == u'_' || c == u'\t')
            c = u'-';
    return k;
}

// All lines are parsed before rows_ or byName_ is touched, so a faulty line leaves the table as it
// was before the call.
void ContestTable::read(const LineList& lines, const QString& fileName) {
    std::vector<std::shared_ptr<const Contest>> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = text::trim(lines.at(i));
        // "#" starts a comment only at the beginning of a line; after other text it is part of the
        // row.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            rows.push_back(std::make_shared<const Contest>(parseRow(line)));
        } catch (const Failure& failure) {
            // The helpers do not know where their text stands, so the place is added here, counted
            // from 1: "FILE:12: no contest name".
            throw Failure(
                QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(failure.message()));
        }
    }
    // insert() replaces an existing entry, so the last row read keeps a name. The row that lost it
    // stays in rows_, because byName_ holds positions there and removing one would shift the
    // others.
    for (std::shared_ptr<const Contest>& row : rows) {
        rows_.push_back(std::move(row));
        for (const QString& name : rows_.back()->names)
            byName_.insert(key(name), static_cast<qsizetype>(rows_.size()) - 1);
    }
}

void ContestTable::readFile(const QString& path) {
    read(TextFileReader::readFile(path), path);
}

// The order of files matters: a contest in a later file replaces one of the same name in an
// earlier file.
ContestTable ContestTable::load(const QStringList& files) {
    ContestTable table;
    for (const QString& file : files)
        table.readFile(file);
    return table;
}

// Null when no row has the name. The table keeps ownership of the row returned.
const Contest* ContestTable::find(QStringView name) const {
    const auto it = byName_.constFind(key(name));
    return it == byName_.constEnd() ? nullptr : rows_[static_cast<size_t>(*it)].get();
}

// Only rows that still hold a name are given, in the order read. A row with three names appears
// three times in used, so the duplicates are removed after sorting, as unique() drops only
// neighbours.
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

bool ContestTable::fits(const ExchangeToken& kind, QStringView token) {
    // The shape is checked first, so number() below is only given tokens that have the shape of
    // their kind.
    if (!TokenKinds::hasShape(kind.kind, token))
        return false;
    switch (kind.kind) {
    case TokenKind::CqZone:
        return AdifValues::isCqZone(TokenKinds::number(token));
    case TokenKind::ItuZone:
        return AdifValues::isItuZone(TokenKinds::number(token));
    case TokenKind::Age:
        return AdifValues::isAge(TokenKinds::number(token));
    case TokenKind::State:
        // "DX", in any case, is accepted beside the states and provinces, and likewise beside the
        // sections.
        return isDx(token) || AdifValues::isUsStateOrCanadianProvince(token);
    case TokenKind::Section:
        return isDx(token) || AdifValues::isArrlSection(token);
    case TokenKind::District:
        // A list the program holds decides; without one a short code with a
        // letter does (a serial number is no district).
        if (std::none_of(kind.entities.begin(), kind.entities.end(), AdifValues::knowsSubdivisions))
            return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter(); });
        // Reached as soon as one of the entities has a list; a match in a single entity is enough.
        return std::any_of(kind.entities.begin(), kind.entities.end(),
                           [token](int dxcc) { return AdifValues::isSubdivision(dxcc, token); });
    default:
        return true;
    }
}

// Gives the notation the table is written in, with no spaces inside the entity list, so that a
// message can be compared with the row.
QString ContestTable::describe(const ExchangeTemplate& exchange) {
    QString words;
    for (const ExchangeToken& t : exchange) {
        if (!words.isEmpty())
            words += u' ';
        words += TokenKinds::name(t.kind);
        if (t.kind == TokenKind::District) {
            words += u'(';
            for (qsizetype i = 0; i < t.entities.size(); ++i)
                words += (i ? QStringLiteral(",") : QString()) + QString::number(t.entities[i]);
            words += u')';
        }
    }
    return words;
}

// Returns the position of the first alternative that every token fits, or -1 with a reason.
// Alternatives with another number of tokens are passed over, so the order in the table decides
// only between those of equal length.
ContestTable::Fit ContestTable::fit(const std::vector<ExchangeTemplate>& side,
                                    std::span<const QStringView> tokens) {
    const ExchangeTemplate* sameCount = nullptr;
    for (size_t a = 0; a < side.size(); ++a) {
        const ExchangeTemplate& exchange = side[a];
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = fits(exchange[i], tokens[i]);
        if (all)
            return {static_cast<int>(a), {}};
        // The first alternative of the right length is remembered for the message, as it can name
        // the very token that is wrong.
        if (!sameCount)
            sameCount = &exchange;
    }
    // This alternative failed above, so one of its tokens fails again here and the loop returns.
    if (sameCount) {
        for (size_t i = 0; i < tokens.size(); ++i)
            if (!fits((*sameCount)[i], tokens[i]))
                return {-1, QStringLiteral("'%1' is no %2")
                                .arg(tokens[i], TokenKinds::name((*sameCount)[i].kind))};
    }
    // No alternative has as many tokens as were given, so all are listed: one token against "A B |
    // C D E" gives "1 token, wanted A B | C D E".
    QString wanted;
    for (const ExchangeTemplate& exchange : side)
        wanted += (wanted.isEmpty() ? QString() : QStringLiteral(" | ")) + describe(exchange);
    return {-1, tokens.empty() ? QStringLiteral("no exchange, wanted %1").arg(wanted)
                               : QStringLiteral("%1 token%2, wanted %3")
                                     .arg(tokens.size())
                                     .arg(tokens.size() == 1 ? QString() : QStringLiteral("s"))
                                     .arg(wanted)};
}

} // namespace ravenquay
