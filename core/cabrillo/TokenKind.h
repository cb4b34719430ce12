// TokenKind, TokenKinds: what a token of a contest exchange stands for, and the tests of each kind.
#pragma once

#include <QStringView>

#include <optional>

namespace ravenquay {

// What a token of a contest exchange stands for, as a contest table names it.
enum class TokenKind {
    Report,     // rst: 59, 599, 5NN
    Serial,     // serial: a QSO number
    CqZone,     // cqz
    ItuZone,    // ituz
    State,      // state: a US state or Canadian province, or DX
    Section,    // sect: an ARRL or RAC section, or DX
    Precedence, // prec: Sweepstakes' one letter
    Check,      // check: two digits, a year
    Class,      // class: a field day class such as 2A
    Name,       // name
    Power,      // power: watts, K or KW, or cut numbers (1TT)
    Locator,    // grid
    Iota,       // iota: EU-005
    Dok,        // dok: a DARC district (A01)
    Age,        // age: 00 for none
    District,   // district(DXCC,...): a home district, county or province
    Text,       // text: anything, kept only as text
};

// The shapes of the token kinds, told from the token alone; whether a value
// is one that ADIF lists is left to the ADIF side.
class TokenKinds {
public:
    // The kind a table calls name (case-insensitive), without the district's
    // list of entities.
    static std::optional<TokenKind> fromName(QStringView name) noexcept;
    static QStringView name(TokenKind kind) noexcept;

    // Whether token has the shape kind asks for.
    static bool hasShape(TokenKind kind, QStringView token) noexcept;

    // The value of a whole number of up to 9 digits, -1 for any other token.
    static int number(QStringView token) noexcept;

    // Watts of a power token: digits, K or KW (1000), or a cut number where
    // T and O stand for 0 and N for 9 next to at least one digit; -1 for a
    // token that reads no single way.
    static int watts(QStringView token) noexcept;
};

} // namespace ravenquay
