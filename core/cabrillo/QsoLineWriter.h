// CabrilloQso, QsoLineWriter: the values of one Cabrillo QSO line, and the line written from them.
#pragma once

#include "TokenKind.h"

#include <QString>
#include <QStringView>

#include <span>

namespace ravenquay {

// The values of one Cabrillo QSO line, every one already in its Cabrillo form
// (frequency column, mode letters, yyyy-mm-dd, hhmm, printable ASCII).
struct CabrilloQso {
    QStringView frequency;
    QStringView mode;
    QStringView date;
    QStringView time;
    QStringView sentCall;
    std::span<const QStringView> sent;
    std::span<const TokenKind> sentKinds;
    QStringView receivedCall;
    std::span<const QStringView> received;
    std::span<const TokenKind> receivedKinds;
    bool xQso = false;
    // A multi-transmitter log's transmitter number, or empty.
    QStringView transmitter;
};

// Writes QSO lines in the columns of the published templates: the frequency
// right-aligned in five, calls in thirteen, a report in three, other exchange
// tokens in six (a serial before a precedence in four, as Sweepstakes has it);
// a longer value widens its column by what it needs; a transmitter number
// ends the line.
class QsoLineWriter {
public:
    // Appends the line for qso to out, without a line end or trailing blanks.
    static void append(const CabrilloQso& qso, QString& out);
    // The same as bytes (every value is printable ASCII) from out on, where
    // room(qso) of them may be written (blanks past the line's end among
    // them); returns the line's end.
    static qsizetype room(const CabrilloQso& qso) noexcept;
    static char* write(const CabrilloQso& qso, char* out) noexcept;
    static QString line(const CabrilloQso& qso);
    // The width of a token column of kind.
    static constexpr qsizetype width(TokenKind kind) noexcept {
        switch (kind) {
        case TokenKind::Report:
            return 3;
        case TokenKind::Precedence:
            return 1;
        case TokenKind::Check:
            return 2;
        default:
            return 6;
        }
    }
};

} // namespace ravenquay
