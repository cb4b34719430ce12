// SpareBuffers: the buffers given back, under a lock, emptied and kept with their room.
#include "SpareBuffers.h"

namespace ravenquay {

QByteArray SpareBuffers::take() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty())
        return {};
    QByteArray bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
}

void SpareBuffers::give(QByteArray&& bytes) {
    if (bytes.capacity() == 0)
        return;
    bytes.resize(0);
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(bytes));
}

} // namespace ravenquay
