// ExchangeShapes: what the tokens of a QSO line look like (calls, reports, locators, references).
#pragma once

#include <QStringView>

namespace ravenquay {

// What the tokens of a QSO line look like: call signs, signal reports,
// locators, references. Letters count in either case; only ASCII letters and
// digits make a shape.
class ExchangeShapes {
public:
    // A call sign: a base call (a prefix of one or two letters, a letter and
    // a digit or a digit and one or two letters, then digits, then one to four
    // letters) alone or with a portable part on either side, "/"-separated
    // (W1AW/R, VE3/K1ABC, DL/HB9AAA/P). A 6 or 8 character locator (FN31PR) is
    // no call sign; with strict false it is one when it has the base shape.
    static bool isCall(QStringView token, bool strict = true) noexcept;

    // A signal report as contests log it: 2 characters RS (59) or 3
    // characters RST, readability 1 to 5, strength and tone 1 to 9 or N (599, 5NN).
    static bool isReport(QStringView token) noexcept;

    // A report of full readability and strength: 59, 599, 5NN, 59N.
    static bool isFullReport(QStringView token) noexcept;

    // A Maidenhead locator of 4, 6 or 8 characters (FN31, FN31pr, JN47PI12).
    static bool isLocator(QStringView token) noexcept;

    // A Swiss canton code (ZH) or an IOTA reference (EU-005).
    static bool isReference(QStringView token) noexcept;

    // One or more ASCII digits, nothing else.
    static bool isWholeNumber(QStringView token) noexcept;

    // A transmitter number of a multi-transmitter log: one digit.
    static bool isTransmitter(QStringView token) noexcept;
};

} // namespace ravenquay
