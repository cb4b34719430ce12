// ExchangeFit: an exchange's tokens against a contest's templates, the tokens and codes the
// contest table gives, and the ADIF value of a token that fits.
#pragma once

#include "TokenKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <span>
#include <vector>

namespace ravenquay {

// One token of a contest exchange as the table gives it: its kind and, for a
// district, the DXCC entities whose subdivision lists it belongs to.
struct ExchangeToken {
    TokenKind kind = TokenKind::Text;
    QVarLengthArray<int, 4> entities;
};
using ExchangeTemplate = std::vector<ExchangeToken>;

// Codes contests use that ADIF spells otherwise or lists not at all (PQ for
// Quebec, NWT for the Northwest Territories), by codeKey(): ADIF's value, or
// empty where ADIF has none.
using ContestCodes = QHash<QString, QString>;

// The tests of a contest row's exchange: which alternative the tokens of a
// QSO line fit, and whether a token is a value of its kind.
class ExchangeFit {
public:
    // Which alternative of side the tokens fit (-1: none); for none, why, in
    // words that name the first token that does not fit.
    struct Fit {
        int alternative = -1;
        QString problem;
    };
    // With places and the station's place (Contest::placeOf), an alternative for
    // that place wins where the tokens fit several.
    // With codes, the table's codes count as values of their kinds.
    static Fit fit(const std::vector<ExchangeTemplate>& side, std::span<const QStringView> tokens,
                   const std::vector<QStringList>& places = {}, QStringView place = {},
                   const ContestCodes* codes = nullptr);
    // Whether alternative of a side is for a station of place (empty: not
    // known, every alternative is).
    static bool isFor(const std::vector<QStringList>& places, size_t alternative,
                      QStringView place) noexcept;
    // Whether some alternative of a side is for a station of place and not
    // for every station.
    static bool someFor(const std::vector<QStringList>& places, QStringView place) noexcept;
    // Whether token is a value of kind that ADIF takes (or, for DX, a state
    // or section the contest allows).
    static bool fits(const ExchangeToken& kind, QStringView token,
                     const ContestCodes* codes = nullptr);
    // The ADIF value of a state or section token that fits: the token, or
    // the value the table's codes give it (empty for none).
    static QString adifValue(TokenKind kind, QStringView token, const ContestCodes* codes);
    // "state:PQ": how the codes are keyed.
    static QString codeKey(TokenKind kind, QStringView code);
    // "rst cqz", as the table writes it.
    static QString describe(const ExchangeTemplate& exchange);

private:
    // fits() by ADIF's lists alone.
    static bool fitsAdif(const ExchangeToken& kind, QStringView token);
};

} // namespace ravenquay
