// AdifFieldNames: the field names of one log, each kept once and known by a number.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// Where a field of a record belongs: ADIF's own fields, an application's
// (APP_<PROGRAM>_<NAME>) or one the header defines (USERDEFn).
enum class AdifFieldKind : quint8 { Adif, Application, UserDefined };

// The distinct field names of one log, each kept once in upper case and known
// by a small number: a record stores numbers, not names. Names match with
// ASCII letters in any case.
class AdifFieldNames {
public:
    // The largest number a name can have: records keep it in 24 bits.
    static constexpr quint32 kMaxId = 0xFFFFFF;

    AdifFieldNames();

    // The number of name, added when new (as an application's field when it
    // starts with APP_). Throws nothing; the caller checks against kMaxId.
    quint32 intern(QStringView name);
    // The same for an ADI tag's name, printable ASCII bytes.
    quint32 intern(QByteArrayView name);
    // -1 when no field has that name.
    qsizetype find(QStringView name) const;

    QStringView name(quint32 id) const noexcept {
        const Entry& e = entries_[id];
        return QStringView(pool_).sliced(e.start, e.length);
    }
    AdifFieldKind kind(quint32 id) const noexcept { return entries_[id].kind; }
    void setKind(quint32 id, AdifFieldKind kind) noexcept { entries_[id].kind = kind; }
    qsizetype size() const noexcept { return static_cast<qsizetype>(entries_.size()); }

private:
    struct Entry {
        qsizetype start;
        qsizetype length;
        size_t hash;
        AdifFieldKind kind;
    };

    // name is upper case already.
    qsizetype lookup(QStringView name, size_t hash) const noexcept;
    quint32 add(QStringView name, size_t hash);
    void rehash(size_t slots);

    QString pool_;
    std::vector<Entry> entries_;
    std::vector<quint32> slots_; // an entry's index + 1, 0 for a free slot
    size_t seed_;
};

} // namespace ravenquay
