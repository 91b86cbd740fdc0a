// The process keeps the memory it frees for its next allocations.
//
// A batch reads scan after scan, each with its own reading chain: the same
// large buffers (the scan's bitmap, the trace's outline nodes) are allocated
// and freed again for every file. With the C library's default settings a
// freed buffer of that size is given back to the system and the next one is
// mapped and faulted in page by page (1,000 one-card scans: 48,000 page
// faults and 1.05 s, against 470 faults and 0.60 s with this). Called once at the start of a
// program, before its threads start; the resident size then stays at the
// largest scan's peak instead of falling between scans. Does nothing where
// the C library has no such settings.
#pragma once

namespace tessaro {

void KeepFreedMemoryForReuse();

}  // namespace tessaro
