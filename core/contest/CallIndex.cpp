// CallIndex: the table's slots, its filter and its growth.
#include "CallIndex.h"

namespace ravenquay {

// Gives the key's place in the order of adding, or -1. hash is the step() hash over the key's
// characters, not yet put through mixed().
qsizetype CallIndex::lookup(QStringView key, std::uint64_t hash) const noexcept {
    if (slots_.empty())
        return -1;
    const std::uint64_t m = mixed(hash);
    const auto tag = static_cast<std::uint32_t>(m >> 32);
    // The low bits of m choose the slot, the high 32 the tag and the filter bit. The mask works
    // because the filter's bit count is a power of two: 64 slots give 8 words, 512 bits.
    const size_t bit = static_cast<size_t>(tag) & (filter_.size() * 64 - 1);
    // place() sets this bit for each key, so a clear bit proves a miss; a set one may belong to
    // another key.
    if (!(filter_[bit / 64] >> (bit % 64) & 1))
        return -1;
    const size_t mask = slots_.size() - 1;
    // Probes onward and wraps at the end; it stops because the table is kept at most half full.
    for (size_t s = static_cast<size_t>(m) & mask;; s = (s + 1) & mask) {
        const Slot slot = slots_[s];
        if (slot.number == 0)
            return -1;
        if (slot.tag != tag)
            continue;
        // Equal tags do not prove equal keys, so length and text decide. Slot numbers start at 1,
        // leaving 0 for an empty slot.
        const Key& k = keys_[slot.number - 1];
        if (k.length == static_cast<std::uint32_t>(key.size()) &&
            std::equal(key.begin(), key.end(), text_.data() + k.offset,
                       [](QChar a, char16_t b) { return a.unicode() == b; }))
            return slot.number - 1;
    }
}

// Takes the mixed hash and does not look for duplicates: the caller must know the key is absent
// and that a slot is free.
void CallIndex::place(std::uint32_t number, std::uint64_t mixedHash) {
    const size_t mask = slots_.size() - 1;
    size_t s = static_cast<size_t>(mixedHash) & mask;
    while (slots_[s].number != 0)
        s = (s + 1) & mask;
    slots_[s] = {number, static_cast<std::uint32_t>(mixedHash >> 32)};
    const size_t bit = static_cast<size_t>(mixedHash >> 32) & (filter_.size() * 64 - 1);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

void CallIndex::reserve(qsizetype keys) {
    const auto n = static_cast<size_t>(std::max<qsizetype>(keys, 0));
    // Past this point n exceeds the keys held, so the rebuild cannot shrink the table below them.
    if (n * 2 <= slots_.size())
        return;
    keys_.reserve(n);
    hashes_.reserve(n);
    text_.reserve(n * 6);
    // 100 keys give bit_ceil(200), 256 slots, and 32 filter words.
    slots_.assign(std::max<size_t>(64, std::bit_ceil(n * 2)), Slot{});
    filter_.assign(slots_.size() / 8, 0);
    for (size_t i = 0; i < keys_.size(); ++i)
        place(static_cast<std::uint32_t>(i + 1), hashes_[i]);
}

// A known key gives its old number. key must have 1 to 64 characters: its first is read below, and
// its length picks a bit of a 64-bit word.
qsizetype CallIndex::add(QStringView key) {
    std::uint64_t h = kSeed;
    for (const QChar c : key)
        h = step(h, c.unicode());
    if (const qsizetype found = lookup(key, h); found >= 0)
        return found;
    // At most half full, so that a miss ends soon.
    if ((keys_.size() + 1) * 2 > slots_.size()) {
        // With 32 keys in 64 slots, the next one doubles the table to 128. The old keys are placed
        // again from their stored mixed hashes, before the new one joins keys_.
        slots_.assign(std::max<size_t>(64, slots_.size() * 2), Slot{});
        // Sixteen bits a key: about one miss in twenty reads the table.
        filter_.assign(slots_.size() / 8, 0);
        for (size_t i = 0; i < keys_.size(); ++i)
            place(static_cast<std::uint32_t>(i + 1), hashes_[i]);
    }
    if (pairs_.empty())
        pairs_.assign(37 * kPairColumns, 0);
    // The offset is the text's size before the append below, so this must come first.
    keys_.push_back(
        {static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size())});
    hashes_.push_back(mixed(h));
    text_.append(reinterpret_cast<const char16_t*>(key.utf16()), static_cast<size_t>(key.size()));
    place(static_cast<std::uint32_t>(keys_.size()), hashes_.back());
    longest_ = std::max(longest_, key.size());
    const size_t first = static_cast<size_t>(std::max(0, symbol(key[0])));
    const size_t second =
        key.size() == 1 ? kPairColumns - 1 : static_cast<size_t>(std::max(0, symbol(key[1])));
    // Marks which lengths occur for a pair of first characters: a key of 5 sets bit 4. A
    // one-character key uses the last column, and a negative symbol() counts as 0.
    pairs_[first * kPairColumns + second] |= std::uint64_t{1} << (key.size() - 1);
    return static_cast<qsizetype>(keys_.size() - 1);
}

} // namespace ravenquay
