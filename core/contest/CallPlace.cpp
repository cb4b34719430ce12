// CallPlace: the ITU call sign series of each place, and the place of a call.
#include "CallPlace.h"

#include "CountryFile.h"

#include <string_view>

namespace ravenquay {

namespace {

// Each place, then the ITU series of its calls. "AA-AK" stands for every call
// from AA to AK, "K" for every call starting with K; the longest series that
// holds a call decides (KH6 is Hawaii within the United States' K). Places not
// listed are DX.
constexpr struct {
    std::u16string_view place;
    std::u16string_view series;
} kPlaces[] = {
    {u"W", u"K N W AA-AK"},
    {u"KL", u"KL NL WL AL"},
    {u"KH", u"KH NH WH AH"},
    {u"KP", u"KP NP WP"},
    {u"VE", u"VA-VG VO VY CF-CK CY-CZ XJ-XO"},
    {u"XE", u"XA-XI 4A-4C 6D-6J"},
    // Greenland, St Pierre and Miquelon, Bermuda, the Bahamas, Cuba, Haiti,
    // the Dominican Republic, Jamaica, the Caymans, Turks and Caicos, the
    // British, French and Dutch Caribbean of North America, the Lesser
    // Antilles' states, Central America.
    {u"NA",
     u"OX XP FP VP9 C6 CL-CM CO T4 HH HI 6Y ZF VP5 VP2 FG FM FS FJ PJ5-PJ8 J3 J6 J7 J8 V2 V4 "
     u"8P TG TD TI TE HQ-HR YN H6-H7 HT YS HU HO-HP 3E-3F H3 H8-H9 V3"},
};

constexpr bool isDigit(QChar c) noexcept {
    return c >= u'0' && c <= u'9';
}

constexpr bool isLetter(QChar c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The part of a call that says where it is: a prefix before a '/' that is
// shorter than the call after it ("VE3/K1ABC"), else the longest part.
QStringView locating(QStringView call) noexcept {
    const qsizetype slash = call.indexOf(u'/');
    if (slash < 0)
        return call;
    const QStringView first = call.first(slash);
    QStringView rest = call.sliced(slash + 1);
    const qsizetype next = rest.indexOf(u'/');
    const QStringView second = next < 0 ? rest : rest.first(next);
    if (!first.isEmpty() && first.size() < second.size())
        return first;
    return first.size() >= second.size() ? first : second;
}

char16_t upper(QChar c) noexcept {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u;
}

// The call's first bound.size() characters, in capitals, against bound: <0, 0, >0.
int compareHead(QStringView call, std::u16string_view bound) noexcept {
    for (size_t i = 0; i < bound.size(); ++i) {
        const char16_t c = upper(call[static_cast<qsizetype>(i)]);
        if (c != bound[i])
            return c < bound[i] ? -1 : 1;
    }
    return 0;
}

// How long the series "first" or "first-last" is when the call starts in it, else 0.
size_t matches(QStringView call, std::u16string_view range) noexcept {
    const size_t dash = range.find(u'-');
    const std::u16string_view first = range.substr(0, dash);
    const std::u16string_view last =
        dash == std::u16string_view::npos ? first : range.substr(dash + 1);
    if (first.size() > static_cast<size_t>(call.size()))
        return 0;
    return compareHead(call, first) >= 0 && compareHead(call, last) <= 0 ? first.size() : 0;
}

} // namespace

QStringView CallPlace::of(QStringView call) noexcept {
    const QStringView part = locating(call.trimmed());
    bool digit = false;
    bool letter = false;
    for (const QChar c : part) {
        digit |= isDigit(c);
        letter |= isLetter(c);
        if (!isDigit(c) && !isLetter(c))
            return {};
    }
    if (part.isEmpty() || !letter || (!digit && part.size() > 3))
        return {};
    QStringView best = u"DX";
    size_t bestLength = 0;
    for (const auto& [place, series] : kPlaces) {
        size_t at = 0;
        while (at < series.size()) {
            size_t end = series.find(u' ', at);
            if (end == std::u16string_view::npos)
                end = series.size();
            const size_t length = matches(part, series.substr(at, end - at));
            if (length > bestLength) {
                best = QStringView(place.data(), static_cast<qsizetype>(place.size()));
                bestLength = length;
            }
            at = end + 1;
        }
    }
    return best;
}

CallPlace::CallPlace(std::shared_ptr<const CountryFile> countries)
    : countries_(std::move(countries)) {
    if (!countries_)
        return;
    byEntity_.reserve(static_cast<size_t>(countries_->entities()));
    for (qsizetype e = 0; e < countries_->entities(); ++e) {
        const StationPlace own = countries_->entityPlace(e);
        QStringView place = of(own.prefix);
        if ((place.isEmpty() || place == u"DX") && own.continent == u"NA")
            place = u"NA";
        else if (place.isEmpty())
            place = u"DX";
        byEntity_.push_back(place);
    }
}

QStringView CallPlace::place(QStringView call) const noexcept {
    if (countries_) {
        const qsizetype e = countries_->entityOf(call);
        if (e >= 0)
            return byEntity_[static_cast<size_t>(e)];
    }
    return of(call);
}

bool CallPlace::within(QStringView place, QStringView tag) noexcept {
    if (place == tag)
        return true;
    return tag == u"NA" &&
           (place == u"W" || place == u"KL" || place == u"KP" || place == u"VE" || place == u"XE");
}

} // namespace ravenquay
