// HugePages: madvise on Linux and buffers aligned to 2 MiB; nothing elsewhere.
#include "HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace ravenquay {

void HugePages::advise(const void* data, qsizetype bytes) noexcept {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (data == nullptr || bytes < kMinimumBytes)
        return;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(bytes)) & ~(kHugePage - 1);
    if (last > first)
        // Merely advice: a kernel without transparent huge pages says no, and the
        // buffer works as before.
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void HugePages::Free::operator()(char* p) const noexcept {
    std::free(p);
}

HugePages::Buffer HugePages::allocate(qsizetype bytes) {
    const auto size = static_cast<size_t>(std::max<qsizetype>(bytes, 1));
    void* p = nullptr;
#if defined(Q_OS_LINUX)
    constexpr size_t kHugePage = size_t{2} << 20;
    if (bytes >= kMinimumBytes) {
        if (posix_memalign(&p, kHugePage, size) != 0)
            p = nullptr;
    } else {
        p = std::malloc(size);
    }
#else
    p = std::malloc(size);
#endif
    if (!p)
        throw std::bad_alloc();
    advise(p, bytes);
    return Buffer(static_cast<char*>(p));
}

} // namespace ravenquay
