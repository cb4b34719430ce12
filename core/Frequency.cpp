#include "Frequency.h"

#include "Failure.h"

#include <QVarLengthArray>

#include <charconv>
#include <cstdint>
#include <system_error>

namespace ravenquay {

namespace {

constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Largest decimal exponent of a finite double's leading digit (DBL_MAX = 1.79e308).
constexpr std::int64_t kMaxLeadExponent = 308;
// Exponents are only summed with digit counts, so this bound keeps every sum exact.
constexpr std::int64_t kExponentClamp = std::int64_t{1} << 48;

using Digits = QVarLengthArray<char, 64>;

// Decimal text of the rounded value: digits is the significant digit string
// (no leading or trailing zeros, not empty), value = digits * 10^scale.
void roundToUnits(const Digits& digits, std::int64_t scale, Digits& units) {
    units.clear();
    const auto len = static_cast<std::int64_t>(digits.size());
    if (scale >= 0) {
        units.append(digits.constData(), digits.size());
        for (std::int64_t i = 0; i < scale; ++i)
            units.append('0');
        return;
    }
    const std::int64_t keep = len + scale; // digits left of the units point
    if (keep < 0) {
        units.append('0');
        return;
    }
    units.append(digits.constData(), static_cast<qsizetype>(keep));
    if (digits[static_cast<qsizetype>(keep)] >= '5') {
        qsizetype i = units.size() - 1;
        while (i >= 0 && units[i] == '9')
            units[i--] = '0';
        if (i >= 0)
            ++units[i];
        else
            units.insert(units.cbegin(), '1');
    }
    if (units.isEmpty())
        units.append('0');
}

bool beyondDoubleRange(const Digits& digits, std::int64_t scale) {
    const std::int64_t lead = static_cast<std::int64_t>(digits.size()) - 1 + scale;
    if (lead != kMaxLeadExponent)
        return lead > kMaxLeadExponent;
    // At the edge of the range only an exact conversion can tell.
    Digits text(digits);
    text.append('e');
    char exponent[24];
    const auto r = std::to_chars(exponent, exponent + sizeof exponent, scale);
    text.append(exponent, r.ptr - exponent);
    double value = 0;
    const auto parsed = std::from_chars(text.constData(), text.constData() + text.size(), value);
    return parsed.ec == std::errc::result_out_of_range;
}

} // namespace

QString Frequency::invalidMessage(QStringView text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

void Frequency::appendMegahertz(QStringView khz, QString& out) {
    const auto fail = [khz]() { throw Failure(invalidMessage(khz)); };
    const char16_t* s = reinterpret_cast<const char16_t*>(khz.data());
    const qsizetype n = khz.size();
    qsizetype i = 0;

    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';

    Digits digits; // significant digits, leading zeros dropped
    std::int64_t scale = 0;
    bool sawMantissa = false;
    for (; i < n && isDigit(s[i]); ++i) {
        sawMantissa = true;
        if (!digits.isEmpty() || s[i] != u'0')
            digits.append(static_cast<char>(s[i]));
    }
    if (i < n && s[i] == u'.') {
        sawMantissa = true;
        for (++i; i < n && isDigit(s[i]); ++i) {
            if (!digits.isEmpty() || s[i] != u'0')
                digits.append(static_cast<char>(s[i]));
            --scale;
        }
    }
    if (!sawMantissa)
        fail();
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            expNegative = s[i++] == u'-';
        if (i >= n || !isDigit(s[i]))
            fail();
        std::int64_t exponent = 0;
        for (; i < n && isDigit(s[i]); ++i)
            if (exponent < kExponentClamp)
                exponent = exponent * 10 + (s[i] - u'0');
        scale += expNegative ? -exponent : exponent;
    }
    if (i != n)
        fail();

    // Leading zeros of the fraction were dropped along with the scale steps they
    // stood for; trailing zeros only lengthen the string.
    while (!digits.isEmpty() && digits.back() == '0') {
        digits.removeLast();
        ++scale;
    }
    if (digits.isEmpty()) {
        out.append(u"0.000");
        return;
    }
    if (beyondDoubleRange(digits, scale))
        fail();

    // kHz / 1000 with three decimals is the kHz value rounded to whole units.
    Digits units;
    roundToUnits(digits, scale, units);
    if (negative)
        out.append(u'-');
    // At least one digit before the point: 50 kHz is 0.050.
    for (qsizetype pad = units.size(); pad < 4; ++pad)
        units.insert(units.cbegin(), '0');
    const qsizetype point = units.size() - 3;
    out.append(QLatin1StringView(units.constData(), point));
    out.append(u'.');
    out.append(QLatin1StringView(units.constData() + point, 3));
}

QString Frequency::toMegahertz(QStringView khz) {
    QString out;
    appendMegahertz(khz, out);
    return out;
}

} // namespace ravenquay
