// text: the helpers too long to inline (assign of several parts, long decimals).
#include "Text.h"

#include <cstring>

namespace ravenquay::text {

void assign(QString& dst, QStringView src) {
    const QChar* const own = dst.constData();
    if (src.data() >= own && src.data() < own + dst.capacity()) { // a piece of dst itself
        dst = src.toString();
        return;
    }
    dst.resize(src.size());
    copyUnits(reinterpret_cast<char16_t*>(dst.data()), src);
}

void assign(QString& dst, std::initializer_list<QStringView> parts) {
    qsizetype total = 0;
    for (QStringView part : parts)
        total += part.size();
    dst.resize(total);
    auto* out = reinterpret_cast<char16_t*>(dst.data());
    for (QStringView part : parts)
        out = copyUnits(out, part);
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

} // namespace ravenquay::text
