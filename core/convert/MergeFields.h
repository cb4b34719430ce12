// MergeFields: the exchange fields a merge may add, and how their values are kept.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstring>

namespace ravenquay {

// The exchange fields a merge may add, and how it keeps their values: for
// each, a byte for the field, two for the length, then the value's UTF-8
// bytes.
class MergeFields {
public:
    static constexpr size_t kCount = 28;

    static const std::array<QStringView, kCount>& names();
    // The same as bytes, for writing.
    static const std::array<QByteArray, kCount>& namesLatin1();
    // The number of a field by its name in upper case, or -1.
    static int index(QStringView tag) noexcept;

    // Appends a field. Values longer than 64 KiB are cut: no exchange is
    // that long.
    static void keep(QByteArray& out, int field, QStringView value);
    struct Kept {
        int field;
        QByteArrayView value;
    };
    // Calls f(Kept) for each field kept in fields, in order.
    template <typename F> static void forEach(QByteArrayView fields, F&& f) {
        qsizetype i = 0;
        while (i + 3 <= fields.size()) {
            const int field = static_cast<unsigned char>(fields[i]);
            const qsizetype n = (qsizetype{static_cast<unsigned char>(fields[i + 1])} << 8) |
                                static_cast<unsigned char>(fields[i + 2]);
            f(Kept{field, fields.sliced(i + 3, n)});
            i += 3 + n;
        }
    }

    // Room for n more bytes at the end of out, and where they start:
    // QByteArray appends a single byte the long way, as an insertion.
    static char* grow(QByteArray& out, qsizetype n) {
        const qsizetype at = out.size();
        out.resize(at + n);
        return out.data() + at;
    }
    // Copies bytes to o; returns the end of the copy.
    static char* put(char* o, QByteArrayView bytes) noexcept {
        if (!bytes.isEmpty())
            std::memcpy(o, bytes.data(), static_cast<size_t>(bytes.size()));
        return o + bytes.size();
    }
};

} // namespace ravenquay
