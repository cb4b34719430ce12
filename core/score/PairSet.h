// PairSet: a set of pairs of numbers, the duplicates and multipliers of the score.
#pragma once

#include "HugePages.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ravenquay {

// A set of pairs of numbers, open addressing: the duplicates and the
// multipliers of a million QSOs in a few dozen megabytes, without a node each.
class PairSet {
public:
    PairSet() = default;
    PairSet(const PairSet&) = delete;
    PairSet& operator=(const PairSet&) = delete;

    // Room for items without growing, in 2 MiB pages where the table is big:
    // a million calls touch every small page of it, each at a fault.
    void reserve(size_t items) {
        size_t size = 1024;
        while (size * 8 < items * 10)
            size *= 2;
        if (size > size_)
            rehash(size);
    }

    static quint64 hash(quint64 a, quint32 b) {
        quint64 h = a ^ (quint64{b} * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

    // Asks the memory for the slot of hash before insert needs it.
    void prefetch(quint64 h) const {
        if (slots_)
            __builtin_prefetch(slots_ + (h & (size_ - 1)));
    }

    // Whether (a, b) was new; h is hash(a, b).
    bool insert(quint64 a, quint32 b, quint64 h) {
        if ((used_ + 1) * 10 > size_ * 8)
            rehash(std::max<size_t>(1024, size_ * 2));
        const size_t mask = size_ - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = {a, b, true};
                ++used_;
                return true;
            }
            if (s.a == a && s.b == b)
                return false;
        }
    }
    bool insert(quint64 a, quint32 b) { return insert(a, b, hash(a, b)); }

private:
    struct Slot {
        quint64 a;
        quint32 b;
        bool used;
    };
    void rehash(size_t size) {
        HugePages::Buffer old = std::move(memory_);
        const Slot* oldSlots = slots_;
        const size_t oldSize = size_;
        memory_ = HugePages::allocate(static_cast<qsizetype>(size * sizeof(Slot)));
        std::memset(memory_.get(), 0, size * sizeof(Slot));
        slots_ = reinterpret_cast<Slot*>(memory_.get());
        size_ = size;
        used_ = 0;
        for (size_t i = 0; i < oldSize; ++i)
            if (oldSlots[i].used)
                insert(oldSlots[i].a, oldSlots[i].b);
    }
    HugePages::Buffer memory_;
    Slot* slots_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
};

} // namespace ravenquay
