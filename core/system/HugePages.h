// HugePages: big buffers backed by 2 MiB pages, where the system can be asked.
#pragma once

#include <QtGlobal>

#include <memory>

namespace ravenquay {

// The first write to fresh memory costs far more than the data itself: every
// 4 KiB page takes a fault. A buffer of many megabytes backed by 2 MiB pages
// takes a few hundred times fewer. Only Linux can be asked; elsewhere, and for
// small buffers, this does nothing.
class HugePages {
public:
    // Advises the whole 2 MiB-aligned pages inside [data, data + bytes). Call it
    // after allocating and before filling; it never fails and never moves data.
    static void advise(const void* data, qsizetype bytes) noexcept;

    // Below this size a buffer spans too few huge pages to be worth a system call.
    static constexpr qsizetype kMinimumBytes = qsizetype{4} << 20;

    // Fresh memory for a buffer filled once, front to back: from
    // kMinimumBytes on, aligned to 2 MiB and advised as above, so that none
    // of it is left to small pages. Throws std::bad_alloc.
    struct Free {
        void operator()(char* p) const noexcept;
    };
    using Buffer = std::unique_ptr<char[], Free>;
    static Buffer allocate(qsizetype bytes);

    // The same for a std::vector's elements.
    template <class T> struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <class U> explicit Allocator(const Allocator<U>& /*other*/) noexcept {}
        T* allocate(size_t n) {
            return reinterpret_cast<T*>(
                HugePages::allocate(static_cast<qsizetype>(n * sizeof(T))).release());
        }
        void deallocate(T* p, size_t /*n*/) noexcept { Free()(reinterpret_cast<char*>(p)); }
        friend bool operator==(const Allocator&, const Allocator&) noexcept { return true; }
    };
};

} // namespace ravenquay
