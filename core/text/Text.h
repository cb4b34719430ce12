// text: the small string helpers of every hot path (trim, search, compare, assign), inline.
#pragma once

#include <QString>
#include <QStringView>

#include <cstring>
#include <initializer_list>

// Text rules shared by the whole program: lengths in UTF-16 units, trimming of
// every character with code 32 or less, and the "TAG: value" shape of log lines.
namespace ravenquay::text {

constexpr bool isTrimmed(QChar c) noexcept {
    return c.unicode() <= 32;
}

// Drops every leading and trailing character of code 32 or less. Inline: it
// runs a dozen times for every QSO line.
inline QStringView trim(QStringView s) noexcept {
    const QChar* b = s.data();
    const QChar* e = b + s.size();
    while (b < e && isTrimmed(*b))
        ++b;
    while (e > b && isTrimmed(e[-1]))
        --e;
    return QStringView(b, e);
}

// Position of the first c in s, -1 when there is none. What is looked for
// (a tag's colon, a field's end) lies a few characters ahead: a plain loop beats
// a call into the library.
inline qsizetype indexOf(QStringView s, char16_t c) noexcept {
    const QChar* const b = s.data();
    for (qsizetype i = 0, n = s.size(); i < n; ++i)
        if (b[i].unicode() == c)
            return i;
    return -1;
}
inline qsizetype indexOfSpace(QStringView s) noexcept {
    return indexOf(s, u' ');
}

// u"TAG"_sv: a view of a literal whose length the compiler counts. A view
// made from the bare literal looks for its terminating zero at run time, each
// time a record field or a tag comparison names it.
namespace literals {
consteval QStringView operator""_sv(const char16_t* s, size_t n) noexcept {
    return QStringView(s, static_cast<qsizetype>(n));
}
} // namespace literals

// Case-sensitive equality, inline for the short words of tags and mode codes.
inline bool equals(QStringView a, QStringView b) noexcept {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0, n = a.size(); i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether the n bytes at a and b are the same: short runs (names, values of a
// record that are mostly those of the record before) compared a few words at
// once rather than by a call.
inline bool sameBytes(const void* a, const void* b, qsizetype n) noexcept {
    const auto* x = static_cast<const char*>(a);
    const auto* y = static_cast<const char*>(b);
    const auto word = [](const char* p) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const auto half = [](const char* p) {
        quint32 w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (n >= 8) {
        quint64 differ = word(x + n - 8) ^ word(y + n - 8);
        for (qsizetype i = 0; i + 8 < n; i += 8)
            differ |= word(x + i) ^ word(y + i);
        return differ == 0;
    }
    if (n >= 4)
        return ((half(x) ^ half(y)) | (half(x + n - 4) ^ half(y + n - 4))) == 0;
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

// The same for n UTF-16 units.
inline bool sameUnits(const char16_t* a, const char16_t* b, qsizetype n) noexcept {
    return sameBytes(a, b, n * qsizetype{sizeof(char16_t)});
}

// The tag of a "TAG: value" line: the trimmed text before the first ':'.
// A line without ':' has no tag (the result is null).
inline QStringView tagOf(QStringView line) noexcept {
    const qsizetype colon = indexOf(line, u':');
    return colon < 0 ? QStringView() : trim(line.first(colon));
}

// The trimmed text after the first ':' (empty when there is none).
inline QStringView valueOf(QStringView line) noexcept {
    const qsizetype colon = indexOf(line, u':');
    return colon < 0 ? QStringView() : trim(line.sliced(colon + 1));
}

// Copies text to out and returns the end. Records are made of a few dozen
// pieces of a few characters each: those are moved inline, in two overlapping
// moves of a fixed size, never reading or writing outside the pieces.
inline char16_t* copyUnits(char16_t* out, QStringView text) noexcept {
    const qsizetype n = text.size();
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    if (n > 16) {
        std::memcpy(out, s, static_cast<size_t>(n) * sizeof(char16_t));
    } else if (n >= 8) {
        std::memcpy(out, s, 8 * sizeof(char16_t));
        std::memcpy(out + n - 8, s + n - 8, 8 * sizeof(char16_t));
    } else if (n >= 4) {
        std::memcpy(out, s, 4 * sizeof(char16_t));
        std::memcpy(out + n - 4, s + n - 4, 4 * sizeof(char16_t));
    } else {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = s[i];
    }
    return out + n;
}

// Replaces dst's contents with src, keeping dst's buffer when it is large enough.
void assign(QString& dst, QStringView src);
// The same with the parts joined.
void assign(QString& dst, std::initializer_list<QStringView> parts);

// Writes n in decimal without leading zeros to out, at most kMaxDecimalLength
// characters; returns the end.
constexpr int kMaxDecimalLength = 21;
char16_t* writeLongDecimal(char16_t* out, qsizetype n) noexcept;
// Field lengths are nearly always below 100: those take no loop.
inline char16_t* writeDecimal(char16_t* out, qsizetype n) noexcept {
    if (n >= 0 && n < 10) {
        *out = static_cast<char16_t>(u'0' + n);
        return out + 1;
    }
    if (n >= 10 && n < 100) {
        out[0] = static_cast<char16_t>(u'0' + n / 10);
        out[1] = static_cast<char16_t>(u'0' + n % 10);
        return out + 2;
    }
    return writeLongDecimal(out, n);
}
constexpr qsizetype decimalLength(qsizetype n) noexcept {
    qsizetype digits = n < 0 ? 2 : 1;
    for (; n >= 10 || n <= -10; n /= 10)
        ++digits;
    return digits;
}

} // namespace ravenquay::text
