// MappedPages: the pages of a mapped file a reader is done with, let go; those ahead, brought in.
#pragma once

#include <QByteArrayView>

namespace ravenquay {

// The pages of a mapped file that a reader is done with, let go: they leave
// the process's memory and stay in the system's file cache, coming back if
// read again (madvise on Linux, the working set trimmed on Windows; elsewhere
// nothing happens). The pages ahead of a reader can be brought in at once
// (Linux 5.14 on), which costs far less than a fault for each.
class MappedPages {
public:
    // Lets go the whole pages within [from, to) of mapped, a mapped file's
    // bytes; a page only partly inside stays.
    static void release(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept;
    // Brings in the pages of [from, to) of mapped where the system can.
    static void prefetch(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept;
};

} // namespace ravenquay
