// CheckWords: the words the check's findings name token kinds and values in.
#pragma once

#include "ContestTable.h"
#include "TokenKind.h"

#include <QString>
#include <QStringView>

namespace ravenquay {

// The words of the findings for what the exchange templates know.
class CheckWords {
public:
    // A token kind in words: "zone", "ITU zone", "section" ...
    static QString kind(TokenKind kind);
    // Why token is no value of the kind expected, in the words of the ADIF 3 warnings.
    static QString valueProblem(const ExchangeToken& expected, QStringView token);
};

} // namespace ravenquay
