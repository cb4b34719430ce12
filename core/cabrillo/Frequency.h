// Frequency: the frequency column of a QSO line, kHz turned into MHz text.
#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace ravenquay {

// The frequency column of a QSO line: a kHz number turned into MHz text.
class Frequency {
public:
    // Appends khz / 1000 with exactly three decimals and "." as separator,
    // rounded on the exact decimal value, halves away from zero ("14074.5" gives
    // 14.075, "50" gives 0.050). Accepted: optional sign, digits with an
    // optional "." and more digits (a digit or the "." must be present), and an
    // optional exponent "E"/"e", optional sign, at least one digit. Anything
    // else, or a value beyond the finite range of a double, throws Failure
    // "'<khz>' is not a valid floating point value" and appends nothing.
    static void appendMegahertz(QStringView khz, QString& out);
    static QString toMegahertz(QStringView khz);
    // Whether appendMegahertz accepts khz, at less cost.
    static bool isValid(QStringView khz);

    // The same text as appendMegahertz, held in buffer: for a caller that
    // converts many, ordinary frequencies then cost no allocation.
    using Buffer = QVarLengthArray<char16_t, 32>;
    static QStringView megahertz(QStringView khz, Buffer& buffer);

    static QString invalidMessage(QStringView text);
};

} // namespace ravenquay
