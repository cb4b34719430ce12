// CallIndex: the prefixes or the calls of a country file in a hash table.
#pragma once

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace ravenquay {

// Keys of a country file (its prefixes, or its whole calls), each numbered in
// the order it was added, in one open-addressed hash table. The longest prefix
// of a call is found in one pass over it: the hash of every beginning of the
// call is made on the way, and only lengths that some key beginning with the
// call's first two characters has are looked up (DL1ABC: DL alone, where DL
// is the only key of "DL..."). A filter of a few bits a key answers most
// misses before the table is read, and a slot keeps the key's hash beside its
// number, so that a miss reads no key. So a lookup touches a line or two of
// memory, not one for each length.
class CallIndex {
public:
    static constexpr qsizetype kLongestKey = 48;
    // c in capitals where it is a-z, else as it is.
    static char16_t upper(char16_t c) noexcept {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
    // Whether a key may hold c: A-Z, 0-9 and '/'.
    static bool isKeyChar(char16_t c) noexcept {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/';
    }

    // The number of key (capitals, 1 to kLongestKey characters), added when it
    // is new.
    qsizetype add(QStringView key);
    // Room for keys keys without growing.
    void reserve(qsizetype keys);
    // The number of key, or -1.
    qsizetype find(QStringView key) const noexcept {
        if (key.isEmpty() || key.size() > longest_)
            return -1;
        std::uint64_t h = kSeed;
        for (const QChar c : key)
            h = step(h, c.unicode());
        return lookup(key, h);
    }
    // The numbers of the keys that begin call, longest first, each passed to
    // accept until it returns true; that number, or -1.
    template <typename Accept>
    qsizetype longestPrefix(QStringView call, const Accept& accept) const noexcept {
        const qsizetype n = std::min(call.size(), longest_);
        if (n == 0)
            return -1;
        std::uint64_t lengths = lengthsOf(call);
        if (n < 64)
            lengths &= (std::uint64_t{1} << n) - 1;
        std::uint64_t hashes[kLongestKey];
        std::uint64_t h = kSeed;
        for (qsizetype i = 0; i < n; ++i) {
            h = step(h, call[i].unicode());
            hashes[i] = h;
        }
        while (lengths != 0) {
            const auto length = static_cast<qsizetype>(std::bit_width(lengths)); // the longest left
            lengths &= ~(std::uint64_t{1} << (length - 1));
            const qsizetype found = lookup(call.first(length), hashes[length - 1]);
            if (found >= 0 && accept(found))
                return found;
        }
        return -1;
    }
    qsizetype size() const noexcept { return static_cast<qsizetype>(keys_.size()); }

private:
    struct Key {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Slot {
        std::uint32_t number = 0; // the key's number + 1; 0: free
        std::uint32_t tag = 0;    // the hash's high half
    };
    static constexpr std::uint64_t kSeed = 0xCBF29CE484222325ULL;
    static constexpr std::uint64_t step(std::uint64_t h, char16_t c) noexcept {
        return (h ^ c) * 0x100000001B3ULL;
    }
    // FNV's low bits are weak: the slot comes from all of them, mixed.
    static std::uint64_t mixed(std::uint64_t h) noexcept {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        return h ^ (h >> 33);
    }
    qsizetype lookup(QStringView key, std::uint64_t hash) const noexcept;
    // 0 to 36 for A-Z, 0-9 and '/'; -1 for what no key holds.
    static int symbol(QChar c) noexcept {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            return u - u'A';
        if (u >= u'0' && u <= u'9')
            return 26 + (u - u'0');
        return u == u'/' ? 36 : -1;
    }
    // Bit n-1: a key of n characters shares the first (two) characters of call.
    std::uint64_t lengthsOf(QStringView call) const noexcept {
        const int first = symbol(call[0]);
        if (first < 0 || pairs_.empty())
            return 0;
        std::uint64_t lengths =
            pairs_[static_cast<size_t>(first) * kPairColumns + kPairColumns - 1];
        if (call.size() > 1)
            if (const int second = symbol(call[1]); second >= 0)
                lengths |=
                    pairs_[static_cast<size_t>(first) * kPairColumns + static_cast<size_t>(second)];
        return lengths;
    }
    static constexpr size_t kPairColumns = 38; // 37 symbols, then keys of one character
    void place(std::uint32_t number, std::uint64_t mixedHash);

    std::u16string text_;               // every key, one after the other
    std::vector<Key> keys_;             // by number
    std::vector<std::uint64_t> hashes_; // by number, mixed
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> filter_; // a bit of each key's hash
    std::vector<std::uint64_t> pairs_;  // lengthsOf(), by the first two symbols
    qsizetype longest_ = 0;
};

} // namespace ravenquay
