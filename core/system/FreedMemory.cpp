// Asks the C library to hand freed big blocks straight back to the system.
#include "FreedMemory.h"

// Any header of the C library says whether it is GNU's.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravenquay {

void FreedMemory::returnToSystem() noexcept {
#if defined(__GLIBC__)
    // The library's own starting threshold, held there: setting it ends the
    // rise that would keep big freed blocks in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace ravenquay
