// CheckWords: token kinds and faulty values in the words of the findings.
#include "CheckWords.h"

namespace ravenquay {

// Gives the noun a finding uses for a token kind. valueProblem() falls back on it for kinds
// without a sentence of their own, so a wording changed here changes those messages too.
QString CheckWords::kind(TokenKind kind) {
    switch (kind) {
    case TokenKind::Report:
        return QStringLiteral("report");
    case TokenKind::CqZone:
        return QStringLiteral("zone");
    case TokenKind::ItuZone:
        return QStringLiteral("ITU zone");
    case TokenKind::Section:
        return QStringLiteral("section");
    case TokenKind::Precedence:
        return QStringLiteral("precedence");
    case TokenKind::Locator:
        return QStringLiteral("locator");
    case TokenKind::Iota:
        return QStringLiteral("IOTA reference");
    case TokenKind::Dok:
        return QStringLiteral("DOK");
    default:
        return TokenKinds::name(kind).toString();
    }
}

QString CheckWords::valueProblem(const ExchangeToken& expected, QStringView token) {
    switch (expected.kind) {
    case TokenKind::CqZone:
        // The range is only text: nothing is tested here, and the caller must already have found
        // that the token does not fit.
        return QStringLiteral("zone %1 is not 1-40").arg(token);
    case TokenKind::ItuZone:
        return QStringLiteral("ITU zone %1 is not 1-90").arg(token);
    case TokenKind::State:
        return QStringLiteral("'%1' is no state or province").arg(token);
    case TokenKind::Section:
        return QStringLiteral("'%1' is no section").arg(token);
    case TokenKind::Age:
        return QStringLiteral("'%1' is no age").arg(token);
    default:
        // Both arguments go in with one arg() call, so a "%2" inside the token stays as typed. A
        // Locator token "XX" gives "'XX' is no locator".
        return QStringLiteral("'%1' is no %2").arg(token, kind(expected.kind));
    }
}

} // namespace ravenquay
