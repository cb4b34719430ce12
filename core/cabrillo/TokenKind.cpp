// TokenKinds: the names of the kinds, the numbers a token holds, and its shape for each kind.
#include "TokenKind.h"

#include "ExchangeShapes.h"

#include <array>

namespace ravenquay {

namespace {

constexpr bool isDigit(char16_t u) noexcept {
    return u >= u'0' && u <= u'9';
}
constexpr char16_t upper(char16_t u) noexcept {
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
}
constexpr bool isLetter(char16_t u) noexcept {
    const char16_t c = upper(u);
    return c >= u'A' && c <= u'Z';
}

struct Named {
    TokenKind kind;
    QStringView name;
};
constexpr std::array kNames = {
    Named{TokenKind::Report, u"rst"},      Named{TokenKind::Serial, u"serial"},
    Named{TokenKind::CqZone, u"cqz"},      Named{TokenKind::ItuZone, u"ituz"},
    Named{TokenKind::State, u"state"},     Named{TokenKind::Section, u"sect"},
    Named{TokenKind::Precedence, u"prec"}, Named{TokenKind::Check, u"check"},
    Named{TokenKind::Class, u"class"},     Named{TokenKind::Name, u"name"},
    Named{TokenKind::Power, u"power"},     Named{TokenKind::Locator, u"grid"},
    Named{TokenKind::Iota, u"iota"},       Named{TokenKind::Dok, u"dok"},
    Named{TokenKind::Age, u"age"},         Named{TokenKind::District, u"district"},
    Named{TokenKind::Text, u"text"},
};

// Letters and digits only, count of each.
bool alnum(QStringView s, int& letters, int& digits) noexcept {
    letters = digits = 0;
    for (const QChar c : s) {
        if (isDigit(c.unicode()))
            ++digits;
        else if (isLetter(c.unicode()))
            ++letters;
        else
            return false;
    }
    return true;
}

} // namespace

std::optional<TokenKind> TokenKinds::fromName(QStringView name) noexcept {
    for (const Named& n : kNames)
        if (name.compare(n.name, Qt::CaseInsensitive) == 0)
            return n.kind;
    return std::nullopt;
}

QStringView TokenKinds::name(TokenKind kind) noexcept {
    for (const Named& n : kNames)
        if (n.kind == kind)
            return n.name;
    return {};
}

int TokenKinds::number(QStringView token) noexcept {
    if (token.isEmpty() || token.size() > 9)
        return -1;
    int v = 0;
    for (const QChar c : token) {
        if (!isDigit(c.unicode()))
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

int TokenKinds::watts(QStringView token) noexcept {
    if (token.compare(u"K", Qt::CaseInsensitive) == 0 ||
        token.compare(u"KW", Qt::CaseInsensitive) == 0)
        return 1000;
    if (token.isEmpty() || token.size() > 6)
        return -1;
    int v = 0;
    bool digit = false;
    for (const QChar c : token) {
        const char16_t u = upper(c.unicode());
        int d = 0;
        if (isDigit(u)) {
            d = u - u'0';
            digit = true;
        } else if (u == u'T' || u == u'O') {
            d = 0;
        } else if (u == u'N') {
            d = 9;
        } else {
            return -1;
        }
        v = v * 10 + d;
    }
    return digit ? v : -1;
}

bool TokenKinds::hasShape(TokenKind kind, QStringView token) noexcept {
    int letters = 0;
    int digits = 0;
    switch (kind) {
    case TokenKind::Report:
        return ExchangeShapes::isReport(token);
    case TokenKind::Serial:
        return number(token) >= 0;
    case TokenKind::CqZone:
    case TokenKind::ItuZone:
    case TokenKind::Age:
        return token.size() <= 3 && number(token) >= 0;
    case TokenKind::Check:
        return token.size() == 2 && number(token) >= 0;
    case TokenKind::Precedence:
        return token.size() == 1 && isLetter(token[0].unicode());
    case TokenKind::State:
    case TokenKind::Section:
        return token.size() >= 2 && token.size() <= 3 && alnum(token, letters, digits) &&
               digits == 0;
    case TokenKind::Class:
        // 1 to 2 digits, then 1 to 2 letters: 2A, 12B, 1H, 3OI
        return alnum(token, letters, digits) && digits >= 1 && digits <= 2 && letters >= 1 &&
               letters <= 3 && isDigit(token[0].unicode()) && isLetter(token.back().unicode()) &&
               isDigit(token[digits - 1].unicode());
    case TokenKind::Name:
        for (const QChar c : token)
            if (!c.isLetter() && c != u'.' && c != u'-' && c != u'\'')
                return false;
        return !token.isEmpty() && token[0].isLetter();
    case TokenKind::Power:
        return watts(token) >= 0;
    case TokenKind::Locator:
        return ExchangeShapes::isLocator(token);
    case TokenKind::Iota:
        return token.size() == 6 && token[2] == u'-' && isLetter(token[0].unicode()) &&
               isLetter(token[1].unicode()) && number(token.sliced(3)) >= 0;
    case TokenKind::Dok:
        return token.size() <= 8 && alnum(token, letters, digits) && letters >= 1 &&
               isLetter(token[0].unicode());
    case TokenKind::District:
        return token.size() <= 4 && alnum(token, letters, digits) && letters + digits >= 1;
    case TokenKind::Text:
        return !token.isEmpty();
    }
    return false;
}

} // namespace ravenquay
