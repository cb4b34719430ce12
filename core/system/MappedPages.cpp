// MappedPages: madvise on Linux, VirtualUnlock on Windows, over the whole pages of a range.
#include "MappedPages.h"

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace ravenquay {

namespace {

// The whole pages of [from, to) of mapped, as addresses; none when the range
// is empty or outside mapped.
struct Pages {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
};

Pages pagesOf(QByteArrayView mapped, qsizetype from, qsizetype to, bool partial) noexcept {
#if defined(Q_OS_LINUX)
    const long page = sysconf(_SC_PAGESIZE);
#elif defined(Q_OS_WIN)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const long page = static_cast<long>(info.dwPageSize);
#else
    const long page = 0;
#endif
    if (page <= 0 || from >= to || from < 0 || to > mapped.size())
        return {};
    const auto size = static_cast<std::uintptr_t>(page);
    const auto base = reinterpret_cast<std::uintptr_t>(mapped.data());
    const std::uintptr_t begin = base + static_cast<std::uintptr_t>(from);
    const std::uintptr_t end = base + static_cast<std::uintptr_t>(to);
    // A page partly inside counts only for bringing in.
    const std::uintptr_t first = partial ? begin / size * size : (begin + size - 1) / size * size;
    const std::uintptr_t last = partial ? (end + size - 1) / size * size : end / size * size;
    return last > first ? Pages{first, last} : Pages{};
}

} // namespace

void MappedPages::release(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept {
    const Pages p = pagesOf(mapped, from, to, false);
    if (p.last == p.first)
        return;
#if defined(Q_OS_LINUX) && defined(MADV_DONTNEED)
    (void)madvise(reinterpret_cast<void*>(p.first), p.last - p.first, MADV_DONTNEED);
#elif defined(Q_OS_WIN)
    // Unlocking pages that are not locked takes them out of the working set:
    // the call says it failed (ERROR_NOT_LOCKED) and does it.
    (void)VirtualUnlock(reinterpret_cast<void*>(p.first), p.last - p.first);
#endif
}

void MappedPages::prefetch(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept {
    const Pages p = pagesOf(mapped, from, to, true);
    if (p.last == p.first)
        return;
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_READ)
    (void)madvise(reinterpret_cast<void*>(p.first), p.last - p.first, MADV_POPULATE_READ);
#endif
}

} // namespace ravenquay
