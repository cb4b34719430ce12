// ExchangeFit: the tokens tested by ADIF's lists and the table's codes, the alternatives in
// turn, and why none fits.
#include "ExchangeFit.h"

#include "AdifValues.h"
#include "CallPlace.h"

#include <algorithm>

namespace ravenquay {

namespace {

// Matches the tokens of an exchange against a contest's alternative templates, and tells which one
// they fit or why none does. fit() takes the alternatives with the right number of tokens and puts
// each token to fits(), which tries ADIF's lists through fitsAdif() and then the contest's own
// codes. Where several alternatives fit, isFor() prefers one for the station's place. adifValue()
// finds a code's ADIF value under the same codeKey() that fits() uses. Nothing is kept between
// calls.
bool isDx(QStringView token) {
    return token.compare(u"DX", Qt::CaseInsensitive) == 0;
}

} // namespace

// Trimming and capitals make the lookup blind to case and outer blanks, so a table has to be
// filled with keys made the same way.
QString ExchangeFit::codeKey(TokenKind kind, QStringView code) {
    return TokenKinds::name(kind).toString() + u':' + code.trimmed().toString().toUpper();
}

bool ExchangeFit::fits(const ExchangeToken& kind, QStringView token, const ContestCodes* codes) {
    if (fitsAdif(kind, token))
        return true;
    // A code the table adds, asked for only of what ADIF does not take.
    return codes && !codes->isEmpty() &&
           (kind.kind == TokenKind::State || kind.kind == TokenKind::Section) &&
           codes->contains(codeKey(kind.kind, token));
}

bool ExchangeFit::fitsAdif(const ExchangeToken& kind, QStringView token) {
    // Comes first so that the zone and age cases turn only tokens of the right shape into numbers.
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
        return isDx(token) || AdifValues::isUsStateOrCanadianProvince(token);
    case TokenKind::Section:
        return isDx(token) || AdifValues::isArrlSection(token);
    case TokenKind::District:
        // A list the program holds decides; without one a short code with a
        // letter does (a serial number is no district).
        if (std::none_of(kind.entities.begin(), kind.entities.end(), AdifValues::knowsSubdivisions))
            return std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter(); });
        // One entity whose list has the token is enough.
        return std::any_of(kind.entities.begin(), kind.entities.end(),
                           [token](int dxcc) { return AdifValues::isSubdivision(dxcc, token); });
    default:
        // The other kinds have no list to consult, so the shape alone decides.
        return true;
    }
}

QString ExchangeFit::describe(const ExchangeTemplate& exchange) {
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

bool ExchangeFit::isFor(const std::vector<QStringList>& places, size_t alternative,
                        QStringView place) noexcept {
    // places runs parallel to the side's alternatives. One beyond its end, or without tags, is
    // open to every station.
    if (place.isEmpty() || alternative >= places.size() || places[alternative].isEmpty())
        return true;
    for (const QString& tag : places[alternative]) {
        // DX depends on the tags of all alternatives, not just this one. With one tagged K and
        // another DX, a place within K is for the first only, and a place outside it for the
        // second only.
        if (tag == u"DX") {
            // A station of none of the places the other alternatives name.
            bool named = false;
            for (const QStringList& other : places)
                for (const QString& t : other)
                    named = named || (t != u"DX" && CallPlace::within(place, t));
            if (!named)
                return true;
        } else if (CallPlace::within(place, tag)) {
            return true;
        }
    }
    return false;
}

bool ExchangeFit::someFor(const std::vector<QStringList>& places, QStringView place) noexcept {
    // An unknown place gives false here, though isFor() answers true for it.
    if (place.isEmpty())
        return false;
    for (size_t a = 0; a < places.size(); ++a)
        if (!places[a].isEmpty() && isFor(places, a, place))
            return true;
    return false;
}

QString ExchangeFit::adifValue(TokenKind kind, QStringView token, const ContestCodes* codes) {
    const bool valid = kind == TokenKind::State ? AdifValues::isUsStateOrCanadianProvince(token)
                                                : AdifValues::isArrlSection(token);
    // ADIF's own values come back unchanged even if the table lists them too.
    if (valid || !codes)
        return token.toString();
    // A token the table lacks, such as DX, comes back as it is, while a code listed with an empty
    // value gives an empty string.
    return codes->value(codeKey(kind, token), token.toString());
}

ExchangeFit::Fit ExchangeFit::fit(const std::vector<ExchangeTemplate>& side,
                                  std::span<const QStringView> tokens,
                                  const std::vector<QStringList>& places, QStringView place,
                                  const ContestCodes* codes) {
    // The first alternative with the right count that failed; it supplies the message if nothing
    // fits.
    const ExchangeTemplate* sameCount = nullptr;
    int firstFit = -1;
    for (size_t a = 0; a < side.size(); ++a) {
        const ExchangeTemplate& exchange = side[a];
        if (exchange.size() != tokens.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < tokens.size() && all; ++i)
            all = fits(exchange[i], tokens[i], codes);
        if (all) {
            // The station's own alternative where the tokens fit several.
            if (isFor(places, a, place))
                return {static_cast<int>(a), {}};
            // Remembered in case no fitting alternative is for the station's place: the place only
            // ranks the fits, it does not rule one out.
            if (firstFit < 0)
                firstFit = static_cast<int>(a);
            continue;
        }
        if (!sameCount)
            sameCount = &exchange;
    }
    if (firstFit >= 0)
        return {firstFit, {}};
    // Repeats the tests of that alternative to find the first token that failed.
    if (sameCount) {
        for (size_t i = 0; i < tokens.size(); ++i)
            if (!fits((*sameCount)[i], tokens[i], codes))
                return {-1, QStringLiteral("'%1' is no %2")
                                .arg(tokens[i], TokenKinds::name((*sameCount)[i].kind))};
    }
    // Reached when no alternative has this many tokens, so the message gives the count and lists
    // every alternative, parted by " | ".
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
