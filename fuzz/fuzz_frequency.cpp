// Bytes -> frequency text -> MHz text, against a slow decimal implementation
// written here from the rule alone: the same text for every number, the same
// failure for everything else.
#include "Failure.h"
#include "Frequency.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using ravenquay::Failure;
using ravenquay::Frequency;

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// [+-] digits [. digits] [(e|E) [+-] digits], a digit or the point present.
bool followsGrammar(const std::string& s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool mantissa = false;
    while (i < s.size() && digit(s[i]))
        ++i, mantissa = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa = true;
        while (i < s.size() && digit(s[i]))
            ++i;
    }
    if (!mantissa)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i >= s.size() || !digit(s[i]))
            return false;
        while (i < s.size() && digit(s[i]))
            ++i;
    }
    return i == s.size();
}

// The number rounded to whole kHz, halves away from zero, written as MHz.
std::optional<std::string> megahertz(const std::string& s) {
    if (!followsGrammar(s))
        return std::nullopt;
    // glibc's strtod rounds correctly: a number it cannot hold is out of range.
    if (std::isinf(std::strtod(s.c_str(), nullptr)))
        return std::nullopt;

    size_t i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '+' || s[0] == '-')
        ++i;
    std::string digits;
    long long point = 0; // the decimal point stands after this many of digits
    while (i < s.size() && digit(s[i]))
        digits += s[i++], ++point;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && digit(s[i]);)
            digits += s[i++];
    if (i < s.size()) {
        ++i;
        const bool down = s[i] == '-';
        if (s[i] == '+' || s[i] == '-')
            ++i;
        long long exponent = 0;
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000'000LL);
        point += down ? -exponent : exponent;
    }
    while (!digits.empty() && digits[0] == '0')
        digits.erase(0, 1), --point;
    if (digits.find_first_not_of('0') == std::string::npos)
        return std::string("0.000");

    std::string units = "0";
    bool roundUp = false;
    if (point >= 0) {
        // Past a double's range was rejected above, so point is small here.
        units = digits.substr(0, static_cast<size_t>(std::min<long long>(
                                     point, static_cast<long long>(digits.size()))));
        while (static_cast<long long>(units.size()) < point)
            units += '0';
        roundUp = point < static_cast<long long>(digits.size()) &&
                  digits[static_cast<size_t>(point)] >= '5';
        if (units.empty())
            units = "0";
    }
    if (roundUp) {
        size_t k = units.size();
        while (k > 0 && units[k - 1] == '9')
            units[--k] = '0';
        if (k == 0)
            units.insert(0, "1");
        else
            ++units[k - 1];
    }
    while (units.size() < 4)
        units.insert(0, "0");
    units.insert(units.size() - 3, ".");
    return (negative ? "-" : "") + units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QString khz = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const std::optional<std::string> expected =
        text.find('\0') == std::string::npos ? megahertz(text) : std::nullopt;

    std::optional<QString> got;
    try {
        got = Frequency::toMegahertz(khz);
    } catch (const Failure& failure) {
        if (failure.message() != Frequency::invalidMessage(khz))
            std::abort();
    }
    Frequency::Buffer buffer;
    std::optional<QString> viaBuffer;
    try {
        viaBuffer = Frequency::megahertz(khz, buffer).toString();
    } catch (const Failure&) {
    }
    const bool same = expected ? got && *got == QString::fromStdString(*expected) : !got;
    if (!same || got != viaBuffer || Frequency::isValid(khz) != got.has_value()) {
        std::fprintf(stderr, "mismatch: expected %s, got %s\n",
                     expected ? expected->c_str() : "failure", got ? qPrintable(*got) : "failure");
        std::abort();
    }
    return 0;
}
