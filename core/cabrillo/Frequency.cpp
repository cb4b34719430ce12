// Frequency: the kHz column read digit by digit and written as MHz, band designators as they are.
#include "Frequency.h"

#include "Failure.h"

#include <QVarLengthArray>

#include <charconv>
#include <cstdint>
#include <system_error>

namespace ravenquay {

namespace {

constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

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

namespace {

// A number of the accepted grammar: digits * 10^scale, digits without leading
// or trailing zeros (empty for zero).
struct Decimal {
    bool negative = false;
    Digits digits;
    std::int64_t scale = 0;
};

// False when khz does not follow the grammar or lies beyond a double's range.
bool parseDecimal(QStringView khz, Decimal& d) {
    const char16_t* s = reinterpret_cast<const char16_t*>(khz.data());
    const qsizetype n = khz.size();
    qsizetype i = 0;

    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        d.negative = s[i++] == u'-';

    bool sawMantissa = false;
    for (; i < n && isDigit(s[i]); ++i) {
        sawMantissa = true;
        if (!d.digits.isEmpty() || s[i] != u'0')
            d.digits.append(static_cast<char>(s[i]));
    }
    if (i < n && s[i] == u'.') {
        sawMantissa = true;
        for (++i; i < n && isDigit(s[i]); ++i) {
            if (!d.digits.isEmpty() || s[i] != u'0')
                d.digits.append(static_cast<char>(s[i]));
            --d.scale;
        }
    }
    if (!sawMantissa)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            expNegative = s[i++] == u'-';
        if (i >= n || !isDigit(s[i]))
            return false;
        std::int64_t exponent = 0;
        for (; i < n && isDigit(s[i]); ++i)
            if (exponent < kExponentClamp)
                exponent = exponent * 10 + (s[i] - u'0');
        d.scale += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return false;

    // Leading zeros of the fraction were dropped along with the scale steps they
    // stood for; trailing zeros only lengthen the string.
    while (!d.digits.isEmpty() && d.digits.back() == '0') {
        d.digits.removeLast();
        ++d.scale;
    }
    return d.digits.isEmpty() || !beyondDoubleRange(d.digits, d.scale);
}

// Nearly every log writes whole kHz with a handful of digits: then the value
// in Hz is the number itself, computed without the general machinery.
constexpr qsizetype kPlainDigits = 18;

bool plainInteger(QStringView khz, std::uint64_t& value) noexcept {
    if (khz.isEmpty() || khz.size() > kPlainDigits)
        return false;
    std::uint64_t v = 0;
    for (const QChar c : khz) {
        if (!isDigit(c.unicode()))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    return true;
}

// Room for the MHz text of a plain integer.
constexpr qsizetype kPlainTextLength = kPlainDigits + 2;

// Writes the MHz text of units so that it ends at end; returns its start.
char16_t* writeUnits(std::uint64_t units, char16_t* end) noexcept {
    char16_t* p = end;
    // At least one digit before the point: 50 kHz is 0.050.
    for (int i = 0; i < 4 || units != 0; ++i) {
        if (i == 3)
            *--p = u'.';
        *--p = static_cast<char16_t>(u'0' + units % 10);
        units /= 10;
    }
    return p;
}

void appendUnits(std::uint64_t units, QString& out) {
    char16_t text[kPlainTextLength];
    char16_t* const end = text + kPlainTextLength;
    out.append(QStringView(writeUnits(units, end), end));
}

} // namespace

QStringView Frequency::megahertz(QStringView khz, Buffer& buffer) {
    std::uint64_t plain;
    if (plainInteger(khz, plain)) {
        buffer.resize(kPlainTextLength);
        char16_t* const end = buffer.data() + kPlainTextLength;
        return QStringView(writeUnits(plain, end), end);
    }
    QString text;
    appendMegahertz(khz, text);
    buffer.clear();
    buffer.append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    return QStringView(buffer.constData(), buffer.size());
}

bool Frequency::isValid(QStringView khz) {
    std::uint64_t units;
    if (plainInteger(khz, units))
        return true;
    Decimal d;
    return parseDecimal(khz, d);
}

void Frequency::appendMegahertz(QStringView khz, QString& out) {
    std::uint64_t plain;
    if (plainInteger(khz, plain)) {
        appendUnits(plain, out);
        return;
    }
    Decimal d;
    if (!parseDecimal(khz, d))
        throw Failure(invalidMessage(khz));
    if (d.digits.isEmpty()) {
        out.append(u"0.000");
        return;
    }

    // kHz / 1000 with three decimals is the kHz value rounded to whole units.
    Digits units;
    roundToUnits(d.digits, d.scale, units);
    if (d.negative)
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
