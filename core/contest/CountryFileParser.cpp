// CountryFile::Parser: each entity's line and its prefixes checked and filed, the
// figures a prefix differs in kept once; CountryFile::read and parse.
#include "CountryFileParser.h"

#include "LineList.h"
#include "TextFileReader.h"

#include <algorithm>
#include <cmath>

namespace ravenquay {

// Turns the text of a country file into entities, sets of figures and two key tables, one for
// prefixes and one for whole calls. parse() cuts a text at its newlines and read() takes lines
// from a file, but both feed Parser::line() in order and then call finish(). line() has two
// states: outside a list it hands the line to entity(), inside one it hands each comma-separated
// item to alias() until a ';' ends the list. entity() stores default figures that alias() copies
// and overrides. A failure throws, so no half-filled file is returned.
CountryFile CountryFile::parse(QStringView text, const QString& name) {
    CountryFile file;
    file.path_ = name;
    file.reserve(text.size());
    Parser parser(file);
    qsizetype at = 0;
    qsizetype number = 1;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        parser.line(text.sliced(at, end - at), number++);
        at = end + 1;
    }
    parser.finish();
    return file;
}

CountryFile CountryFile::read(const QString& path) {
    const LineList lines = TextFileReader::readFile(path);
    CountryFile file;
    // Set before the first line is parsed, because fail() puts the path at the head of its
    // message.
    file.path_ = path;
    file.reserve(lines.characters());
    Parser parser(file);
    for (qsizetype i = 0; i < lines.size(); ++i)
        parser.line(lines[i], i + 1);
    parser.finish();
    return file;
}

void CountryFile::reserve(qsizetype characters) {
    // Debian's file of 2023: a call alone for each 17 characters, a prefix for
    // each 43; room for a little more, so that the tables are made once.
    calls_.reserve(characters / 12);
    prefixes_.reserve(characters / 32);
    // Each choices vector runs parallel to its key table, one entry per key at the same index, so
    // both get the same room. 120000 characters give 10000 calls and 3750 prefixes.
    callChoices_.reserve(static_cast<size_t>(characters / 12));
    prefixChoices_.reserve(static_cast<size_t>(characters / 32));
}

int CountryFile::Parser::continentOf(QStringView text) noexcept {
    for (int i = 0; i < kContinents; ++i)
        if (text.compare(continentName(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void CountryFile::Parser::line(QStringView text, qsizetype number) {
    // Kept before anything can fail, since fail() takes the line number from here.
    number_ = number;
    text = text.trimmed();
    if (text.isEmpty())
        return;
    // An entity's prefixes begin on a later line, as entity() refuses text after its last ':'.
    if (!inList_) {
        entity(text);
        return;
    }
    // An entity's line where prefixes should be: the last list lacks its ';'.
    if (text.contains(u':'))
        fail(QStringLiteral("the prefixes of '%1' (line %2) do not end in ';' before this line")
                 .arg(file_.entities_.back().name)
                 .arg(entityLine_));
    const qsizetype end = text.indexOf(u';');
    if (end >= 0 && !text.sliced(end + 1).trimmed().isEmpty())
        fail(QStringLiteral("text after the ';' that ends the entity's prefixes"));
    const QStringView list = end >= 0 ? text.first(end) : text;
    qsizetype at = 0;
    // The test is <= so that the last item, which no comma follows, is still read. "DL,DK," gives
    // DL, DK and an empty item that is skipped, so a list may break after a comma and go on in the
    // next line.
    while (at <= list.size()) {
        qsizetype comma = list.indexOf(u',', at);
        if (comma < 0)
            comma = list.size();
        const QStringView item = list.sliced(at, comma - at).trimmed();
        if (!item.isEmpty())
            alias(item);
        at = comma + 1;
    }
    // Cleared only after the items before the ';' are filed. A ';' alone on a line also ends the
    // list.
    if (end >= 0)
        inList_ = false;
}

void CountryFile::Parser::finish() {
    if (inList_) {
        // Points the message at the line where the open entity began, not at the last line read.
        number_ = entityLine_;
        fail(QStringLiteral("the prefixes of '%1' do not end in ';'")
                 .arg(file_.entities_.back().name));
    }
}

// Both bounds are inclusive and tested on the int, so callers can narrow the result to 16 bits
// without loss.
int CountryFile::Parser::number(QStringView text, int low, int high, const char* what) const {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        fail(QStringLiteral("'%1' is no %2 (%3 to %4)")
                 .arg(text.trimmed(), QLatin1StringView(what))
                 .arg(low)
                 .arg(high));
    return n;
}

float CountryFile::Parser::degrees(QStringView text, double limit, const char* what) const {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // NaN compares false with the limit and would pass that test alone, hence isfinite(). The
    // limit applies to both signs: with 90, -90 is taken and -90.5 is not.
    if (!ok || !std::isfinite(d) || std::fabs(d) > limit)
        fail(QStringLiteral("'%1' is no %2").arg(text.trimmed(), QLatin1StringView(what)));
    return static_cast<float>(d);
}

std::int8_t CountryFile::Parser::continent(QStringView text) const {
    const int c = continentOf(text.trimmed());
    if (c < 0)
        fail(QStringLiteral("'%1' is no continent (EU, NA, SA, AF, AS, OC or AN)")
                 .arg(text.trimmed()));
    return static_cast<std::int8_t>(c);
}

void CountryFile::Parser::entity(QStringView text) {
    std::array<QStringView, 8> fields;
    qsizetype at = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Each field needs its own ':', the eighth included, so a name cannot contain one.
        const qsizetype colon = text.indexOf(u':', at);
        if (colon < 0)
            fail(QStringLiteral("an entity needs eight fields each ending in ':' (name, CQ "
                                "zone, ITU zone, continent, latitude, longitude, UTC offset, "
                                "primary prefix)"));
        fields[i] = text.sliced(at, colon - at).trimmed();
        at = colon + 1;
    }
    // line() has trimmed the text, so whatever is left here is more than blanks.
    if (at != text.size())
        fail(QStringLiteral("text after the primary prefix's ':'"));
    Entity entity;
    entity.name = fields[0].toString();
    if (entity.name.isEmpty())
        fail(QStringLiteral("an entity without a name"));
    Figures own;
    // The index this entity gets from push_back() below, so it must be taken before the entity is
    // added.
    own.entity = static_cast<std::int32_t>(file_.entities_.size());
    own.cqZone = static_cast<std::int16_t>(number(fields[1], 1, 40, "CQ zone"));
    own.ituZone = static_cast<std::int16_t>(number(fields[2], 1, 90, "ITU zone"));
    own.continent = continent(fields[3]);
    own.latitude = degrees(fields[4], 90, "latitude");
    // The file counts west, and hours behind UTC, as positive; the figures count the other way. A
    // longitude of -10 is stored as 10 degrees east, an offset of -1 as one hour ahead.
    own.longitude = -degrees(fields[5], 180, "longitude");
    own.utcOffset = -degrees(fields[6], 24, "UTC offset");
    QStringView prefix = fields[7];
    entity.waeOnly = prefix.startsWith(u'*');
    if (entity.waeOnly)
        prefix = prefix.sliced(1).trimmed();
    if (prefix.isEmpty())
        fail(QStringLiteral("the entity '%1' has no primary prefix").arg(entity.name));
    entity.prefix = prefix.toString();
    // An index rather than a reference, because alias() appends to figures_ and may move its
    // elements.
    ownAt_ = static_cast<qsizetype>(file_.figures_.size());
    entity.figures = static_cast<std::int32_t>(ownAt_);
    file_.entities_.push_back(std::move(entity));
    file_.figures_.push_back(own);
    entityLine_ = number_;
    inList_ = true;
}

// at enters just after the opening character and leaves just after the closing one. That is why
// '~', which opens and closes alike, works: the search starts past the first.
QStringView CountryFile::Parser::enclosed(QStringView item, qsizetype& at, char16_t close) const {
    const qsizetype end = item.indexOf(close, at);
    if (end < 0)
        fail(QStringLiteral("'%1' lacks its closing '%2'").arg(item).arg(QChar(close)));
    const QStringView inside = item.sliced(at, end - at);
    at = end + 1;
    return inside;
}

// Reads the key first, then any overrides, then files the key.
// "=KC4AAA(13)[73]{AN}<-77.8/166.6>~-12~" becomes the call KC4AAA with zones 13 and 73, continent
// AN, latitude -77.8, longitude -166.6 and offset 12.
void CountryFile::Parser::alias(QStringView item) {
    const bool exact = item.startsWith(u'=');
    qsizetype at = exact ? 1 : 0;
    std::array<char16_t, CallIndex::kLongestKey> key{};
    qsizetype length = 0;
    for (; at < item.size(); ++at) {
        const char16_t c = CallIndex::upper(item[at].unicode());
        if (!CallIndex::isKeyChar(c))
            break;
        // Tested before the write, so key is never overrun; a key of exactly kLongestKey
        // characters still fits.
        if (length == CallIndex::kLongestKey)
            fail(QStringLiteral("'%1' is longer than any call").arg(item));
        key[static_cast<size_t>(length++)] = c;
    }
    if (length == 0)
        fail(QStringLiteral("'%1' is no prefix or call").arg(item));
    const Figures own = file_.figures_[static_cast<size_t>(ownAt_)];
    Figures figures = own;
    // Overrides may come in any order, and of two alike the last wins. What is not overridden
    // keeps the entity's own value.
    while (at < item.size()) {
        const char16_t open = item[at++].unicode();
        switch (open) {
        case u'(':
            figures.cqZone =
                static_cast<std::int16_t>(number(enclosed(item, at, u')'), 1, 40, "CQ zone"));
            break;
        case u'[':
            figures.ituZone =
                static_cast<std::int16_t>(number(enclosed(item, at, u']'), 1, 90, "ITU zone"));
            break;
        case u'{':
            figures.continent = continent(enclosed(item, at, u'}'));
            break;
        case u'<': {
            const QStringView both = enclosed(item, at, u'>');
            const qsizetype slash = both.indexOf(u'/');
            if (slash < 0)
                fail(QStringLiteral("'<%1>' is no latitude/longitude").arg(both));
            figures.latitude = degrees(both.first(slash), 90, "latitude");
            figures.longitude = -degrees(both.sliced(slash + 1), 180, "longitude");
            break;
        }
        case u'~':
            figures.utcOffset = -degrees(enclosed(item, at, u'~'), 24, "UTC offset");
            break;
        default:
            fail(QStringLiteral("'%1' holds '%2', which is no part of a prefix")
                     .arg(item)
                     .arg(QChar(open)));
        }
    }
    const QStringView name(key.data(), length);
    // An exact call of VER and eight digits gives the file's version: "=VER12345678" sets
    // "12345678". It is still filed as a call below.
    if (exact && name.startsWith(u"VER") && name.size() == 11 &&
        std::all_of(name.begin() + 3, name.end(), [](QChar c) { return c.isDigit(); }))
        file_.version_ = name.sliced(3).toString();
    std::int32_t chosen = static_cast<std::int32_t>(ownAt_);
    // Most of the work of sharing is here: an item whose overrides change nothing points to the
    // entity's own figures. It is compared with those alone, not with figures other items added.
    if (!sameFigures(figures, own)) {
        chosen = static_cast<std::int32_t>(file_.figures_.size());
        file_.figures_.push_back(figures);
    }
    std::vector<Choice>& choices = exact ? file_.callChoices_ : file_.prefixChoices_;
    const qsizetype k = (exact ? file_.calls_ : file_.prefixes_).add(name);
    // An index equal to the size means the key is new, so its choice is appended and the two
    // tables stay in step.
    if (k == static_cast<qsizetype>(choices.size()))
        choices.push_back({});
    Choice& choice = choices[static_cast<size_t>(k)];
    // The first entity to list a key has it, but in the list with the WAE
    // the first WAE-only entity to list it does.
    if (file_.entities_.back().waeOnly) {
        // Replaces a withWae set by an ordinary entity, but not one set by an earlier WAE-only
        // entity. A key with figures 5 from an ordinary entity and 9 from a WAE-only one ends with
        // dxcc 5 and withWae 9, whichever comes first.
        if (!choice.waeOnly) {
            choice.withWae = chosen;
            choice.waeOnly = true;
        }
    } else {
        if (choice.dxcc < 0)
            choice.dxcc = chosen;
        if (choice.withWae < 0)
            choice.withWae = chosen;
    }
}

bool CountryFile::Parser::sameFigures(const Figures& a, const Figures& b) noexcept {
    return a.entity == b.entity && a.cqZone == b.cqZone && a.ituZone == b.ituZone &&
           a.continent == b.continent && a.latitude == b.latitude && a.longitude == b.longitude &&
           a.utcOffset == b.utcOffset;
}
} // namespace ravenquay
