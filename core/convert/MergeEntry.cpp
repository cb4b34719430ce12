// MergeEntry: the texts of an entry written and read back, its key and its description.
#include "MergeEntry.h"

#include "Failure.h"
#include "MergeValues.h"

#include <QStringList>

#include <algorithm>

#include <cstring>
#include <limits>

namespace ravenquay {

namespace {

// A call in ASCII is kept as its bytes; any other as a byte 0xFF and its
// UTF-16 units, so that two calls are equal exactly when their texts are.
constexpr char kWide = '\xFF';

} // namespace

MergeEntry MergeEntry::make(QStringView call, QStringView band, int group, qint64 seconds,
                            QByteArray& texts, const QString& what) {
    MergeEntry e;
    e.group = static_cast<qint8>(group);
    e.seconds = seconds;
    // ASCII calls take one byte a letter. Any other call takes the mark and two bytes a UTF-16
    // unit, so five units need 11 bytes.
    const bool ascii =
        std::all_of(call.begin(), call.end(), [](QChar c) { return c.unicode() < 0x80; });
    const qsizetype callBytes = ascii ? call.size() : 1 + 2 * call.size();
    const quint64 packed = MergeValues::packedBand(band);
    constexpr qsizetype kMostCall = std::numeric_limits<quint16>::max();
    // Room for the most this entry can need: the call, or nothing when it is too long for
    // callSize, and up to eight bytes of band. The limit below is checked against this before
    // texts grows, so a throw leaves texts as it was.
    const qsizetype size = (callBytes <= kMostCall ? callBytes : 0) + 8;
    if (texts.size() + size > std::numeric_limits<quint32>::max())
        throw Failure(QStringLiteral("%1 too many to merge").arg(what));
    e.text = static_cast<quint32>(texts.size());
    const qsizetype at = texts.size();
    texts.resize(at + size);
    char* o = texts.data() + at;
    // An empty or overlong call writes nothing and leaves callSize 0, so matchable() is false; the
    // band then starts at text itself.
    if (callBytes <= kMostCall && !call.isEmpty()) {
        if (ascii) {
            for (const QChar c : call)
                *o++ = static_cast<char>(MergeValues::upper(c.unicode()));
        } else {
            *o++ = kWide;
            for (const QChar c : call) {
                const char16_t u = MergeValues::upper(c.unicode());
                // Copied as bytes because o may be at an odd address.
                std::memcpy(o, &u, 2);
                o += 2;
            }
        }
        e.callSize = static_cast<quint16>(callBytes);
    }
    // The band's characters come out from the highest byte down; zero bytes are skipped, so a
    // shorter band takes fewer than eight.
    for (int shift = 56; shift >= 0; shift -= 8)
        if (const auto c = static_cast<char>(packed >> shift & 0xFF))
            *o++ = c;
    e.bandSize = static_cast<quint8>(o - (texts.data() + at) - e.callSize);
    // Gives back the room the band did not use, so that the next entry's text follows directly.
    texts.truncate(o - texts.constData());
    return e;
}

quint64 MergeEntry::key(QByteArrayView texts) const noexcept {
    quint64 h = 0xCBF29CE484222325ull;
    const char* c = texts.data() + text;
    for (int i = 0; i < callSize + bandSize; ++i)
        h = (h ^ static_cast<unsigned char>(c[i])) * 0x100000001B3ull;
    const auto mix = [](quint64 x, quint64 v) {
        return x ^ (v + 0x9E3779B97F4A7C15ull + (x << 6) + (x >> 2));
    };
    // The call's size is mixed in because call and band are hashed as one run: K1A with 20m and
    // K1A2 with 0m have the same bytes.
    return mix(mix(h, callSize), static_cast<quint64>(group));
}

bool MergeEntry::same(QByteArrayView texts, const MergeEntry& other,
                      QByteArrayView otherTexts) const noexcept {
    // The sizes are compared first, so that memcmp reads the same length within both texts and the
    // call ends at the same byte in each.
    return callSize == other.callSize && bandSize == other.bandSize && group == other.group &&
           std::memcmp(texts.data() + text, otherTexts.data() + other.text,
                       static_cast<size_t>(callSize + bandSize)) == 0;
}

QString MergeEntry::call(QByteArrayView texts) const {
    const QByteArrayView bytes = texts.sliced(text, callSize);
    // An ASCII call has no byte above 0x7F, so a first byte of 0xFF can only be the mark make()
    // wrote.
    if (bytes.isEmpty() || bytes[0] != kWide)
        return QString::fromLatin1(bytes);
    QString wide((bytes.size() - 1) / 2, Qt::Uninitialized);
    std::memcpy(wide.data(), bytes.data() + 1, static_cast<size_t>(wide.size()) * 2);
    return wide;
}

QString MergeEntry::describe(QByteArrayView texts) const {
    QStringList parts{call(texts)};
    if (seconds >= 0)
        parts.append(MergeValues::dateAndTime(seconds));
    if (bandSize > 0)
        parts.append(QString::fromLatin1(texts.sliced(text + callSize, bandSize)));
    // Indexed by the mode group, so the order here must stay that of the group numbers; a group of
    // -1 is left out.
    constexpr const char* kGroups[] = {"CW", "phone", "FM", "RTTY", "digital"};
    if (group >= 0)
        parts.append(QLatin1StringView(kGroups[group]));
    return parts.join(u' ');
}

} // namespace ravenquay
