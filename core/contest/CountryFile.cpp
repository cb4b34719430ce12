// CountryFile: the reader of cty.dat, and the lookup of a call with its portable forms.
#include "CountryFile.h"

#include "Failure.h"
#include "PortableCall.h"
#include "TextFileReader.h"
#include "WpxPrefix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ravenquay {

namespace {

constexpr int kContinents = 7;

// Static text: a copy costs nothing.
const QString& continentName(int continent) {
    static const QString names[kContinents] = {
        QStringLiteral("EU"), QStringLiteral("NA"), QStringLiteral("SA"), QStringLiteral("AF"),
        QStringLiteral("AS"), QStringLiteral("OC"), QStringLiteral("AN")};
    return names[continent];
}

int continentOf(QStringView text) noexcept {
    for (int i = 0; i < kContinents; ++i)
        if (text.compare(continentName(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

char16_t upper(char16_t c) noexcept {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool isKeyChar(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/';
}

// A call in capitals in a buffer of its own; empty when it is too long for any
// key or holds what no call does.
struct Capitals {
    std::array<char16_t, CallIndex::kLongestKey> text{};
    qsizetype size = 0;

    explicit Capitals(QStringView call) noexcept {
        call = call.trimmed();
        if (call.size() > CallIndex::kLongestKey)
            return;
        for (const QChar c : call) {
            const char16_t u = upper(c.unicode());
            if (!isKeyChar(u)) {
                size = 0;
                return;
            }
            text[static_cast<size_t>(size++)] = u;
        }
    }
    QStringView view() const noexcept { return QStringView(text.data(), size); }
};

} // namespace

// Reads the file a line at a time; a failure names the line.
class CountryFile::Parser {
public:
    explicit Parser(CountryFile& file) : file_(file) {}

    void line(QStringView text, qsizetype number) {
        number_ = number;
        text = text.trimmed();
        if (text.isEmpty())
            return;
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
        while (at <= list.size()) {
            qsizetype comma = list.indexOf(u',', at);
            if (comma < 0)
                comma = list.size();
            const QStringView item = list.sliced(at, comma - at).trimmed();
            if (!item.isEmpty())
                alias(item);
            at = comma + 1;
        }
        if (end >= 0)
            inList_ = false;
    }

    void finish() {
        if (inList_) {
            number_ = entityLine_;
            fail(QStringLiteral("the prefixes of '%1' do not end in ';'")
                     .arg(file_.entities_.back().name));
        }
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw Failure(QStringLiteral("%1:%2: %3").arg(file_.path_).arg(number_).arg(what));
    }

    int number(QStringView text, int low, int high, const char* what) const {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok || n < low || n > high)
            fail(QStringLiteral("'%1' is no %2 (%3 to %4)")
                     .arg(text.trimmed(), QLatin1StringView(what))
                     .arg(low)
                     .arg(high));
        return n;
    }

    float degrees(QStringView text, double limit, const char* what) const {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > limit)
            fail(QStringLiteral("'%1' is no %2").arg(text.trimmed(), QLatin1StringView(what)));
        return static_cast<float>(d);
    }

    std::int8_t continent(QStringView text) const {
        const int c = continentOf(text.trimmed());
        if (c < 0)
            fail(QStringLiteral("'%1' is no continent (EU, NA, SA, AF, AS, OC or AN)")
                     .arg(text.trimmed()));
        return static_cast<std::int8_t>(c);
    }

    // "Name: CQ: ITU: continent: latitude: longitude: offset: prefix:"
    void entity(QStringView text) {
        std::array<QStringView, 8> fields;
        qsizetype at = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const qsizetype colon = text.indexOf(u':', at);
            if (colon < 0)
                fail(QStringLiteral("an entity needs eight fields each ending in ':' (name, CQ "
                                    "zone, ITU zone, continent, latitude, longitude, UTC offset, "
                                    "primary prefix)"));
            fields[i] = text.sliced(at, colon - at).trimmed();
            at = colon + 1;
        }
        if (at != text.size())
            fail(QStringLiteral("text after the primary prefix's ':'"));
        Entity entity;
        entity.name = fields[0].toString();
        if (entity.name.isEmpty())
            fail(QStringLiteral("an entity without a name"));
        Figures own;
        own.entity = static_cast<std::int32_t>(file_.entities_.size());
        own.cqZone = static_cast<std::int16_t>(number(fields[1], 1, 40, "CQ zone"));
        own.ituZone = static_cast<std::int16_t>(number(fields[2], 1, 90, "ITU zone"));
        own.continent = continent(fields[3]);
        own.latitude = degrees(fields[4], 90, "latitude");
        own.longitude = -degrees(fields[5], 180, "longitude");
        own.utcOffset = -degrees(fields[6], 24, "UTC offset");
        QStringView prefix = fields[7];
        entity.waeOnly = prefix.startsWith(u'*');
        if (entity.waeOnly)
            prefix = prefix.sliced(1).trimmed();
        if (prefix.isEmpty())
            fail(QStringLiteral("the entity '%1' has no primary prefix").arg(entity.name));
        entity.prefix = prefix.toString();
        ownAt_ = static_cast<qsizetype>(file_.figures_.size());
        entity.figures = static_cast<std::int32_t>(ownAt_);
        file_.entities_.push_back(std::move(entity));
        file_.figures_.push_back(own);
        entityLine_ = number_;
        inList_ = true;
    }

    // Up to the closing character, from just after the opening one.
    QStringView enclosed(QStringView item, qsizetype& at, char16_t close) const {
        const qsizetype end = item.indexOf(close, at);
        if (end < 0)
            fail(QStringLiteral("'%1' lacks its closing '%2'").arg(item).arg(QChar(close)));
        const QStringView inside = item.sliced(at, end - at);
        at = end + 1;
        return inside;
    }

    // "DL", "=DL0ABC", "K0(4)[7]", "=KC4AAA(13)[73]{AN}<-77.8/166.6>~-12~"
    void alias(QStringView item) {
        const bool exact = item.startsWith(u'=');
        qsizetype at = exact ? 1 : 0;
        std::array<char16_t, CallIndex::kLongestKey> key{};
        qsizetype length = 0;
        for (; at < item.size(); ++at) {
            const char16_t c = upper(item[at].unicode());
            if (!isKeyChar(c))
                break;
            if (length == CallIndex::kLongestKey)
                fail(QStringLiteral("'%1' is longer than any call").arg(item));
            key[static_cast<size_t>(length++)] = c;
        }
        if (length == 0)
            fail(QStringLiteral("'%1' is no prefix or call").arg(item));
        const Figures own = file_.figures_[static_cast<size_t>(ownAt_)];
        Figures figures = own;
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
        if (exact && name.startsWith(u"VER") && name.size() == 11 &&
            std::all_of(name.begin() + 3, name.end(), [](QChar c) { return c.isDigit(); }))
            file_.version_ = name.sliced(3).toString();
        std::int32_t chosen = static_cast<std::int32_t>(ownAt_);
        if (!sameFigures(figures, own)) {
            chosen = static_cast<std::int32_t>(file_.figures_.size());
            file_.figures_.push_back(figures);
        }
        std::vector<Choice>& choices = exact ? file_.callChoices_ : file_.prefixChoices_;
        const qsizetype k = (exact ? file_.calls_ : file_.prefixes_).add(name);
        if (k == static_cast<qsizetype>(choices.size()))
            choices.push_back({});
        Choice& choice = choices[static_cast<size_t>(k)];
        // The first entity to list a key has it, but in the list with the WAE
        // the first WAE-only entity to list it does.
        if (file_.entities_.back().waeOnly) {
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

    static bool sameFigures(const Figures& a, const Figures& b) noexcept {
        return a.entity == b.entity && a.cqZone == b.cqZone && a.ituZone == b.ituZone &&
               a.continent == b.continent && a.latitude == b.latitude &&
               a.longitude == b.longitude && a.utcOffset == b.utcOffset;
    }

    CountryFile& file_;
    qsizetype number_ = 0;
    qsizetype entityLine_ = 0;
    qsizetype ownAt_ = 0;
    bool inList_ = false;
};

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
    callChoices_.reserve(static_cast<size_t>(characters / 12));
    prefixChoices_.reserve(static_cast<size_t>(characters / 32));
}

std::int32_t CountryFile::choiceFor(const std::vector<Choice>& choices, qsizetype key,
                                    CountryList list) noexcept {
    const Choice& choice = choices[static_cast<size_t>(key)];
    return list == CountryList::Dxcc ? choice.dxcc : choice.withWae;
}

std::int32_t CountryFile::exactFigures(QStringView call, CountryList list) const noexcept {
    const qsizetype k = calls_.find(call);
    return k < 0 ? -1 : choiceFor(callChoices_, k, list);
}

std::int32_t CountryFile::figuresOf(QStringView part, CountryList list,
                                    bool exactToo) const noexcept {
    if (exactToo)
        if (const std::int32_t f = exactFigures(part, list); f >= 0)
            return f;
    std::int32_t found = -1;
    prefixes_.longestPrefix(part, [&](qsizetype k) {
        found = choiceFor(prefixChoices_, k, list);
        return found >= 0;
    });
    return found;
}

StationPlace CountryFile::placeOf(std::int32_t figures) const {
    StationPlace place;
    if (figures < 0)
        return place;
    const Figures& f = figures_[static_cast<size_t>(figures)];
    const Entity& e = entities_[static_cast<size_t>(f.entity)];
    place.prefix = e.prefix;
    place.name = e.name;
    place.continent = continentName(f.continent);
    place.cqZone = f.cqZone;
    place.ituZone = f.ituZone;
    place.latitude = f.latitude;
    place.longitude = f.longitude;
    place.utcOffset = f.utcOffset;
    return place;
}

std::int32_t CountryFile::figuresFor(QStringView call, CountryList list,
                                     bool& maritime) const noexcept {
    const Capitals capitals(call);
    const QStringView whole = capitals.view();
    const PortableCall portable(whole);
    maritime = portable.maritime();
    if (maritime || portable.parts() == 0)
        return -1;
    // The file lists some calls with what follows their '/' (=VE2EM/M).
    if (const std::int32_t f = exactFigures(whole, list); f >= 0)
        return f;
    const auto [home, designator] =
        portable.sides([this](QStringView part) { return prefixes_.find(part) >= 0; });
    if (!designator.isEmpty())
        if (const std::int32_t f = figuresOf(designator, list, true); f >= 0)
            return f;
    const qsizetype digits = WpxPrefix::digitsEnd(home);
    if (!portable.area().isNull() && digits > 0) {
        // K1ABC/4 is where K4ABC would be; the call itself, listed alone,
        // is at home.
        std::array<char16_t, CallIndex::kLongestKey> moved{};
        qsizetype start = digits;
        while (start > 1 && home[start - 1].isDigit())
            --start;
        qsizetype n = 0;
        for (qsizetype i = 0; i < start; ++i)
            moved[static_cast<size_t>(n++)] = home[i].unicode();
        moved[static_cast<size_t>(n++)] = portable.area().unicode();
        for (qsizetype i = digits; i < home.size(); ++i)
            moved[static_cast<size_t>(n++)] = home[i].unicode();
        if (const std::int32_t f = figuresOf(QStringView(moved.data(), n), list, false); f >= 0)
            return f;
    }
    // A call without '/' was looked up whole already.
    return figuresOf(home, list, home.size() != whole.size());
}

StationPlace CountryFile::locate(QStringView call, CountryList list) const {
    bool maritime = false;
    StationPlace place = placeOf(figuresFor(call, list, maritime));
    place.maritime = maritime;
    return place;
}

qsizetype CountryFile::entityOf(QStringView call, CountryList list) const noexcept {
    bool maritime = false;
    const std::int32_t f = figuresFor(call, list, maritime);
    return f < 0 ? -1 : figures_[static_cast<size_t>(f)].entity;
}

StationPlace CountryFile::entityPlace(qsizetype entity) const {
    return placeOf(
        entity < 0 || entity >= entities() ? -1 : entities_[static_cast<size_t>(entity)].figures);
}

} // namespace ravenquay
