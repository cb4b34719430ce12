#pragma once

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ravenquay {

// The keys of a country file, prefixes and whole calls, each numbered in the
// order it was added, in one open-addressed hash table. The longest prefix of
// a call is found in one pass over it: the hash of every beginning of the call
// is made on the way, and only lengths some prefix has are looked up.
class CallIndex {
public:
    enum class Kind : std::uint8_t { Prefix, Call };
    static constexpr qsizetype kLongestKey = 48;

    // The number of key (capitals, 1 to kLongestKey characters) of kind,
    // added when it is new; isNew tells which.
    qsizetype add(Kind kind, QStringView key, bool* isNew = nullptr);
    // The number of key of kind, or -1.
    qsizetype find(Kind kind, QStringView key) const noexcept;
    // The numbers of the prefixes that begin call (capitals), longest first,
    // each passed to accept until it returns true; that number, or -1.
    template <typename Accept>
    qsizetype longestPrefix(QStringView call, const Accept& accept) const noexcept {
        const qsizetype n = std::min(call.size(), kLongestKey);
        std::uint64_t hashes[kLongestKey];
        std::uint64_t h = seed(Kind::Prefix);
        for (qsizetype i = 0; i < n; ++i) {
            h = step(h, call[i].unicode());
            hashes[i] = h;
        }
        for (qsizetype length = n; length > 0; --length) {
            if (!(prefixLengths_ >> (length - 1) & 1))
                continue;
            const qsizetype found = lookup(Kind::Prefix, call.first(length), hashes[length - 1]);
            if (found >= 0 && accept(found))
                return found;
        }
        return -1;
    }
    qsizetype size() const noexcept { return static_cast<qsizetype>(keys_.size()); }

private:
    struct Key {
        std::uint64_t hash;
        std::uint32_t offset;
        std::uint16_t length;
        Kind kind;
    };
    static constexpr std::uint64_t seed(Kind kind) noexcept {
        return 0xCBF29CE484222325ULL ^ static_cast<std::uint64_t>(kind);
    }
    static constexpr std::uint64_t step(std::uint64_t h, char16_t c) noexcept {
        return (h ^ c) * 0x100000001B3ULL;
    }
    std::uint64_t hashOf(Kind kind, QStringView key) const noexcept;
    qsizetype lookup(Kind kind, QStringView key, std::uint64_t hash) const noexcept;
    void grow();

    std::u16string text_;              // every key, one after the other
    std::vector<Key> keys_;            // by number
    std::vector<std::uint32_t> slots_; // number + 1 of the key there, 0: free
    std::uint64_t prefixLengths_ = 0;  // bit n-1: some prefix has n characters
};

} // namespace ravenquay
