// MappedPages: madvise on Linux over the whole pages read, nothing elsewhere.
#include "MappedPages.h"

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ravenquay {

void MappedPages::release(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept {
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || from >= to || from < 0 || to > mapped.size())
        return;
    const auto size = static_cast<std::uintptr_t>(page);
    const auto base = reinterpret_cast<std::uintptr_t>(mapped.data());
    const std::uintptr_t first =
        (base + static_cast<std::uintptr_t>(from) + size - 1) / size * size;
    const std::uintptr_t last = (base + static_cast<std::uintptr_t>(to)) / size * size;
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(mapped);
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

} // namespace ravenquay
