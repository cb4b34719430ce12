// MergeEntry: a QSO line or a logbook record as the merge matches it, in 16 bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace ravenquay {

// A QSO line or a logbook record as the merge matches it, in 16 bytes: a
// merge holds a million of each while it pairs them. Its call (upper case)
// and band (lower case) lie one after the other in the texts of its side, so
// that they are compared whole: the key is only a hash of them.
struct MergeEntry {
    quint32 text = 0;     // where its call starts in the texts
    quint16 callSize = 0; // bytes of the call, 0: none
    quint8 bandSize = 0;  // bytes of the band after it, 0: none
    qint8 group = -1;     // MergeValues::modeGroup()
    qint64 seconds = -1;  // since 1970, -1: no real date and time

    // The entry of call (as it stands, letters a-z made upper case), band
    // (as MergeValues::packedBand reads it), the mode group and the time,
    // its texts appended to texts. A call of more than 64 KiB counts as none.
    // Throws Failure (what, "... too many to merge") when texts would pass
    // 32-bit offsets.
    static MergeEntry make(QStringView call, QStringView band, int group, qint64 seconds,
                           QByteArray& texts, const QString& what);

    bool matchable() const noexcept {
        return seconds >= 0 && callSize > 0 && bandSize > 0 && group >= 0;
    }
    // A hash of the call, the band and the mode group.
    quint64 key(QByteArrayView texts) const noexcept;
    // Whether both have the same call, band and mode group.
    bool same(QByteArrayView texts, const MergeEntry& other,
              QByteArrayView otherTexts) const noexcept;

    QString call(QByteArrayView texts) const;
    // "K1ABC 20250111 1806 20m CW", what is known of it.
    QString describe(QByteArrayView texts) const;
};

static_assert(sizeof(MergeEntry) == 16);

} // namespace ravenquay
