// CountryFile: the lookup of a call with its portable forms (the reading is
// CountryFileParser's).
#include "CountryFile.h"

#include "PortableCall.h"
#include "WpxPrefix.h"

#include <array>

namespace ravenquay {

namespace {

// A call in capitals in a buffer of its own; empty when it is too long for any
// key or holds what no call does.
struct Capitals {
    std::array<char16_t, CallIndex::kLongestKey> text{};
    qsizetype size = 0;

    // Works in a fixed buffer without allocating, which suits the noexcept lookups. Blanks are
    // trimmed before the length is checked, so they do not count.
    explicit Capitals(QStringView call) noexcept {
        call = call.trimmed();
        if (call.size() > CallIndex::kLongestKey)
            return;
        for (const QChar c : call) {
            const char16_t u = CallIndex::upper(c.unicode());
            if (!CallIndex::isKeyChar(u)) {
                // Drops the characters already stored; otherwise the start of a bad call would be
                // looked up as a call.
                size = 0;
                return;
            }
            text[static_cast<size_t>(size++)] = u;
        }
    }
    // The view points into text, so the object has to outlive it; figuresFor() keeps its Capitals
    // in a named local for that reason.
    QStringView view() const noexcept { return QStringView(text.data(), size); }
};

} // namespace

// continent is used as an index unchecked and must be 0 to kContinents - 1. The order of the names
// is the numbering that Figures::continent uses.
const QString& CountryFile::continentName(int continent) {
    static const QString names[kContinents] = {
        QStringLiteral("EU"), QStringLiteral("NA"), QStringLiteral("SA"), QStringLiteral("AF"),
        QStringLiteral("AS"), QStringLiteral("OC"), QStringLiteral("AN")};
    return names[continent];
}

// key is the number CallIndex gives a key, and choices is indexed by it, so each index must be
// paired with its own vector: calls_ with callChoices_, prefixes_ with prefixChoices_.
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
    // The callback tells whether the key has figures in the wanted list. A prefix known to the WAE
    // list alone gives -1 for Dxcc and is answered with false, so it does not settle the place.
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
    // Name and prefix come from the entity, the zones and the position from the figures, which may
    // be those of a single prefix that differs from its entity.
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

// Tries the whole call, then the designator, then the call moved to its area, then the home call.
// Each step that places nothing falls through to the next.
std::int32_t CountryFile::figuresFor(QStringView call, CountryList list,
                                     bool& maritime) const noexcept {
    const Capitals capitals(call);
    const QStringView whole = capitals.view();
    const PortableCall portable(whole);
    // Set before the first return, so that callers can tell a maritime station from a call that is
    // not placed; both give -1.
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
        // Steps back over the digits before the area goes in: AB12XYZ with area 4 has digits 4 and
        // start 2, and becomes AB4XYZ. The first character is kept even if it is a digit.
        qsizetype start = digits;
        while (start > 1 && home[start - 1].isDigit())
            --start;
        qsizetype n = 0;
        for (qsizetype i = 0; i < start; ++i)
            moved[static_cast<size_t>(n++)] = home[i].unicode();
        moved[static_cast<size_t>(n++)] = portable.area().unicode();
        for (qsizetype i = digits; i < home.size(); ++i)
            moved[static_cast<size_t>(n++)] = home[i].unicode();
        // Exact calls are left out: a K4ABC listed alone is another station than K1ABC/4, and its
        // exception must not apply here.
        if (const std::int32_t f = figuresOf(QStringView(moved.data(), n), list, false); f >= 0)
            return f;
    }
    // A call without '/' was looked up whole already.
    return figuresOf(home, list, home.size() != whole.size());
}

StationPlace CountryFile::locate(QStringView call, CountryList list) const {
    bool maritime = false;
    // figuresFor() sets maritime while this line runs, so the flag is copied into the place
    // afterwards.
    StationPlace place = placeOf(figuresFor(call, list, maritime));
    place.maritime = maritime;
    return place;
}

// Takes the same path as locate() but stops at the entity's number, without filling a
// StationPlace.
qsizetype CountryFile::entityOf(QStringView call, CountryList list) const noexcept {
    bool maritime = false;
    const std::int32_t f = figuresFor(call, list, maritime);
    return f < 0 ? -1 : figures_[static_cast<size_t>(f)].entity;
}

StationPlace CountryFile::entityPlace(qsizetype entity) const {
    // A number out of range becomes -1, which placeOf() turns into an unplaced station. Otherwise
    // the entity's own figures are used, not those of one of its prefixes.
    return placeOf(
        entity < 0 || entity >= entities() ? -1 : entities_[static_cast<size_t>(entity)].figures);
}

} // namespace ravenquay
