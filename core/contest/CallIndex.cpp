#include "CallIndex.h"

#include <algorithm>

namespace ravenquay {

namespace {

// The slot a hash starts at: FNV's low bits are weak, so mix them all in.
size_t slotOf(std::uint64_t hash, size_t mask) noexcept {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash) & mask;
}

} // namespace

std::uint64_t CallIndex::hashOf(Kind kind, QStringView key) const noexcept {
    std::uint64_t h = seed(kind);
    for (const QChar c : key)
        h = step(h, c.unicode());
    return h;
}

qsizetype CallIndex::lookup(Kind kind, QStringView key, std::uint64_t hash) const noexcept {
    if (slots_.empty())
        return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t s = slotOf(hash, mask);; s = (s + 1) & mask) {
        const std::uint32_t at = slots_[s];
        if (at == 0)
            return -1;
        const Key& k = keys_[at - 1];
        if (k.hash == hash && k.kind == kind && k.length == key.size() &&
            std::equal(key.begin(), key.end(), text_.data() + k.offset,
                       [](QChar a, char16_t b) { return a.unicode() == b; }))
            return at - 1;
    }
}

qsizetype CallIndex::find(Kind kind, QStringView key) const noexcept {
    if (key.isEmpty() || key.size() > kLongestKey)
        return -1;
    return lookup(kind, key, hashOf(kind, key));
}

void CallIndex::grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        size_t s = slotOf(keys_[i].hash, mask);
        while (slots_[s] != 0)
            s = (s + 1) & mask;
        slots_[s] = static_cast<std::uint32_t>(i + 1);
    }
}

qsizetype CallIndex::add(Kind kind, QStringView key, bool* isNew) {
    const std::uint64_t hash = hashOf(kind, key);
    if (const qsizetype found = lookup(kind, key, hash); found >= 0) {
        if (isNew)
            *isNew = false;
        return found;
    }
    // At most half full, so that a miss ends soon.
    if ((keys_.size() + 1) * 2 > slots_.size())
        grow();
    keys_.push_back({hash, static_cast<std::uint32_t>(text_.size()),
                     static_cast<std::uint16_t>(key.size()), kind});
    text_.append(reinterpret_cast<const char16_t*>(key.utf16()), static_cast<size_t>(key.size()));
    const size_t mask = slots_.size() - 1;
    size_t s = slotOf(hash, mask);
    while (slots_[s] != 0)
        s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(keys_.size());
    if (kind == Kind::Prefix)
        prefixLengths_ |= std::uint64_t{1} << (key.size() - 1);
    if (isNew)
        *isNew = true;
    return static_cast<qsizetype>(keys_.size() - 1);
}

} // namespace ravenquay
