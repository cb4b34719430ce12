#pragma once

#include <QtGlobal>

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
};

} // namespace ravenquay
