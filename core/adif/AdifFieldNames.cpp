// AdifFieldNames: the seeded hash table that numbers a log's field names.
#include "AdifFieldNames.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <type_traits>

namespace ravenquay {

namespace {

using Upper = QVarLengthArray<char16_t, 64>;

template <typename Char> void upperCase(const Char* s, qsizetype n, Upper& out) {
    out.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(s[i]));
        out[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
}

bool startsWithApp(QStringView upper) {
    return upper.size() > 4 && upper.startsWith(u"APP_");
}

} // namespace

// A seeded hash: a file crafted to make every name collide cannot slow the
// table down.
AdifFieldNames::AdifFieldNames() : slots_(64, 0), seed_(QHashSeed::globalSeed()) {}

quint32 AdifFieldNames::intern(QStringView name) {
    Upper upper;
    upperCase(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), upper);
    const QStringView u(upper.constData(), upper.size());
    const size_t hash = qHash(u, seed_);
    const qsizetype found = lookup(u, hash);
    return found >= 0 ? static_cast<quint32>(found) : add(u, hash);
}

quint32 AdifFieldNames::intern(QByteArrayView name) {
    Upper upper;
    upperCase(name.data(), name.size(), upper);
    const QStringView u(upper.constData(), upper.size());
    const size_t hash = qHash(u, seed_);
    const qsizetype found = lookup(u, hash);
    return found >= 0 ? static_cast<quint32>(found) : add(u, hash);
}

qsizetype AdifFieldNames::find(QStringView name) const {
    Upper upper;
    upperCase(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), upper);
    const QStringView u(upper.constData(), upper.size());
    return lookup(u, qHash(u, seed_));
}

qsizetype AdifFieldNames::lookup(QStringView name, size_t hash) const noexcept {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = slots_[i];
        if (slot == 0)
            return -1;
        const Entry& e = entries_[slot - 1];
        if (e.hash == hash && QStringView(pool_).sliced(e.start, e.length) == name)
            return slot - 1;
    }
}

quint32 AdifFieldNames::add(QStringView name, size_t hash) {
    const auto id = static_cast<quint32>(entries_.size());
    entries_.push_back({pool_.size(), name.size(), hash,
                        startsWithApp(name) ? AdifFieldKind::Application : AdifFieldKind::Adif});
    pool_.append(name);
    // At most half full: probes stay short.
    if (entries_.size() * 2 > slots_.size())
        rehash(slots_.size() * 2);
    else {
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = id + 1;
    }
    return id;
}

void AdifFieldNames::rehash(size_t slots) {
    slots_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
        size_t i = entries_[k].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<quint32>(k + 1);
    }
}

} // namespace ravenquay
