// FreedMemory: the C library asked to hand freed big blocks straight back to the system.
#pragma once

namespace ravenquay {

// What a process frees goes back to the system at once. By default the C
// library keeps a freed block of many megabytes for the next allocation of
// that size once a first such block has been freed; a task that frees one
// stage's tables before it builds the next then holds both. Only the GNU C
// library can be asked; elsewhere this does nothing.
class FreedMemory {
public:
    // From now on, every block of at least 128 KiB is the system's own pages,
    // returned when freed. Process-wide; call it before the big allocations.
    static void returnToSystem() noexcept;
};

} // namespace ravenquay
