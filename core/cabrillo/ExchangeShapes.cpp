// ExchangeShapes: the shape tests, character by character, without a string.
#include "ExchangeShapes.h"

#include "QsoLineParser.h"

namespace ravenquay {

namespace {

constexpr bool isDigit(QChar c) noexcept {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
constexpr char16_t upper(QChar c) noexcept {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
}
constexpr bool isLetter(QChar c) noexcept {
    const char16_t u = upper(c);
    return u >= u'A' && u <= u'Z';
}
constexpr bool inRange(QChar c, char16_t from, char16_t to) noexcept {
    const char16_t u = upper(c);
    return u >= from && u <= to;
}

// Prefix, digits, suffix: K1ABC, 9A1A, 3DA0RU, E73A, GB100ABC.
bool isBaseCall(QStringView s) noexcept {
    const qsizetype n = s.size();
    if (n < 3 || n > 12)
        return false;
    // The prefix ends where the digits that start the number begin; the
    // shapes "letter digit" and "digit letter(s)" put a digit inside it.
    qsizetype i = 0;
    if (isLetter(s[0])) {
        i = 1;
        if (i < n && isLetter(s[i]))
            ++i;
        else if (i + 1 < n && isDigit(s[i]) && isDigit(s[i + 1]))
            ++i; // E7 3A: the prefix's digit, then the number
    } else if (isDigit(s[0]) && n > 1 && isLetter(s[1])) {
        i = 2;
        if (i < n && isLetter(s[i]))
            ++i;
    } else {
        return false;
    }
    const qsizetype digits = i;
    while (i < n && isDigit(s[i]))
        ++i;
    if (i == digits || i - digits > 4)
        return false;
    const qsizetype letters = i;
    while (i < n && isLetter(s[i]))
        ++i;
    return i == n && i - letters >= 1 && i - letters <= 4;
}

// A portable part: a prefix (VE3, DL), a designator (P, M, MM, AM, QRP, R)
// or a digit.
bool isPortablePart(QStringView s) noexcept {
    if (s.isEmpty() || s.size() > 4)
        return false;
    for (const QChar c : s)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return true;
}

} // namespace

bool ExchangeShapes::isCall(QStringView token, bool strict) noexcept {
    if (strict && (token.size() == 6 || token.size() == 8) && isLocator(token))
        return false;
    int parts = 0;
    bool base = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= token.size(); ++i) {
        if (i < token.size() && token[i] != u'/')
            continue;
        const QStringView part = token.sliced(from, i - from);
        if (++parts > 3)
            return false;
        if (!base && isBaseCall(part))
            base = true;
        else if (!isPortablePart(part))
            return false;
        from = i + 1;
    }
    return base;
}

bool ExchangeShapes::isReport(QStringView token) noexcept {
    if (token.size() != 2 && token.size() != 3)
        return false;
    if (!inRange(token[0], u'1', u'5'))
        return false;
    for (qsizetype i = 1; i < token.size(); ++i)
        if (!inRange(token[i], u'1', u'9') && upper(token[i]) != u'N')
            return false;
    return true;
}

bool ExchangeShapes::isFullReport(QStringView token) noexcept {
    if (!isReport(token) || token[0] != u'5')
        return false;
    for (qsizetype i = 1; i < token.size(); ++i)
        if (token[i] != u'9' && upper(token[i]) != u'N')
            return false;
    return true;
}

bool ExchangeShapes::isLocator(QStringView token) noexcept {
    const qsizetype n = token.size();
    if (n != 4 && n != 6 && n != 8)
        return false;
    if (!inRange(token[0], u'A', u'R') || !inRange(token[1], u'A', u'R') || !isDigit(token[2]) ||
        !isDigit(token[3]))
        return false;
    if (n >= 6 && (!inRange(token[4], u'A', u'X') || !inRange(token[5], u'A', u'X')))
        return false;
    return n < 8 || (isDigit(token[6]) && isDigit(token[7]));
}

bool ExchangeShapes::isReference(QStringView token) noexcept {
    if (token.size() == 2 && isLetter(token[0]) && isLetter(token[1])) {
        const char16_t code[4] = {u':', token[0].unicode(), token[1].unicode(), u':'};
        return QsoLineParser::kCantons.contains(QStringView(code, 4));
    }
    if (token.size() != 6 || token[2] != u'-' || !isDigit(token[3]) || !isDigit(token[4]) ||
        !isDigit(token[5]))
        return false;
    const char16_t code[4] = {u':', upper(token[0]), upper(token[1]), u':'};
    return QsoLineParser::kContinents.contains(QStringView(code, 4));
}

bool ExchangeShapes::isWholeNumber(QStringView token) noexcept {
    if (token.isEmpty())
        return false;
    for (const QChar c : token)
        if (!isDigit(c))
            return false;
    return true;
}

bool ExchangeShapes::isTransmitter(QStringView token) noexcept {
    return token.size() == 1 && isDigit(token[0]);
}

} // namespace ravenquay
