#include "Text.h"

#include <cstring>

namespace ravenquay::text {

void assign(QString& dst, QStringView src) {
    dst.resize(0);
    dst.append(src);
}

void assign(QString& dst, std::initializer_list<QStringView> parts) {
    qsizetype total = 0;
    for (QStringView part : parts)
        total += part.size();
    dst.resize(total);
    QChar* out = dst.data();
    for (QStringView part : parts) {
        if (part.isEmpty()) // may be null, which memcpy must not see
            continue;
        std::memcpy(out, part.data(), static_cast<size_t>(part.size()) * sizeof(QChar));
        out += part.size();
    }
}

char16_t* writeLongDecimal(char16_t* out, qsizetype n) noexcept {
    char16_t digits[24];
    int count = 0;
    const bool negative = n < 0;
    // Work on the negative range so that the most negative value needs no special case.
    qsizetype v = negative ? n : -n;
    do {
        digits[count++] = static_cast<char16_t>(u'0' - (v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        *out++ = u'-';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

void appendDecimal(QString& dst, qsizetype n) {
    char16_t text[kMaxDecimalLength];
    dst.append(QStringView(text, writeDecimal(text, n)));
}

} // namespace ravenquay::text
