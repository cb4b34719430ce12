// SpareBuffers: byte buffers handed from block to block of a pass, their pages kept.
#pragma once

#include <QByteArray>

#include <mutex>
#include <vector>

namespace ravenquay {

// Byte buffers handed from block to block of one pass on several threads: a
// fresh buffer of a few megabytes for each block would be fresh pages for
// each, every one faulted in and unmapped again. A pass holds as many as it
// has blocks on the way.
class SpareBuffers {
public:
    // A buffer given back, empty with the room it had; else an empty one.
    QByteArray take();
    // Takes bytes back for a later take(); only a buffer with room is kept.
    void give(QByteArray&& bytes);

private:
    std::mutex mutex_;
    std::vector<QByteArray> spare_;
};

} // namespace ravenquay
