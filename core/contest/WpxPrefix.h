// WpxPrefix: the prefix of a call as the CQ WPX rules count it, and its call area.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace ravenquay {

// The prefix of a call as the CQ WPX rules count it: the letters and digits
// that begin the call, up to and including the last digit before its letters
// (N8BJQ: N8; LY1000A: LY1000). A call signed with a prefix counts that
// prefix (N8BJQ/KH9: KH9), with 0 after a prefix without a digit (PA/N8BJQ:
// PA0); a call without a digit counts its first two letters and 0 (XEFTJW:
// XE0); a call area signed after the call replaces the call's digit (K1TEO/8:
// K8). /P, /M, /MM, /AM, /QRP and /A do not count. Of two parts the shorter
// is the prefix.
class WpxPrefix {
public:
    // The prefix in capitals; empty for what is no call (no letter, a
    // character that no call holds, longer than 32).
    static QString of(QStringView call);

    // The call area digit of a call, the one signed after it first (K1ABC/4:
    // '4', W1AW: '1', KH6/K1ABC: '6'); QChar() when the call has none (XEFTJW,
    // PA/N8BJQ).
    static QChar callArea(QStringView call);

    // How long the prefix of a call without '/' (in capitals) is: up to and
    // including the first run of digits after its first character; 0 when it
    // has none. N8BJQ: 2, 4U1ITU: 3, 3DA0BP: 4, XEFTJW and 4UNR: 0.
    static qsizetype digitsEnd(QStringView call) noexcept;
};

} // namespace ravenquay
