#include "Text.h"

namespace ravenquay::text {

QStringView trim(QStringView s) noexcept {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QStringView tagOf(QStringView line) noexcept {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    return trim(line.first(colon));
}

QStringView valueOf(QStringView line) noexcept {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    return trim(line.sliced(colon + 1));
}

void assign(QString& dst, QStringView src) {
    dst.resize(0);
    dst.append(src);
}

void appendDecimal(QString& dst, qsizetype n) {
    char16_t digits[24];
    int count = 0;
    bool negative = n < 0;
    // Work on the negative range so that the most negative value needs no special case.
    qsizetype v = negative ? n : -n;
    do {
        digits[count++] = static_cast<char16_t>(u'0' - (v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        dst.append(u'-');
    while (count > 0)
        dst.append(QChar(digits[--count]));
}

} // namespace ravenquay::text
