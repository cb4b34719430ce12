// MappedPages: the pages of a mapped file a reader is done with, let go.
#pragma once

#include <QByteArrayView>

namespace ravenquay {

// The pages of a mapped file that a reader is done with, let go: they leave
// the process's memory and stay in the page cache, coming back if read again.
// Linux only; elsewhere nothing happens.
class MappedPages {
public:
    // Lets go the whole pages within [from, to) of mapped, a mapped file's
    // bytes; a page only partly inside stays.
    static void release(QByteArrayView mapped, qsizetype from, qsizetype to) noexcept;
};

} // namespace ravenquay
