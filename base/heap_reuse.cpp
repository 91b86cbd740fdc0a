#include "base/heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessaro {

namespace {
// Buffers up to this size come from the heap and are reused rather than
// mapped for each scan: a 600-dpi page's bitmap is about 6 MB. This is the
// largest value the C library takes on 64-bit machines.
constexpr int kLargestHeapBlock = 32 << 20;
// Free memory at the top of the heap is given back to the system only above
// this much: more than a batch thread's peak (see the README's figures).
constexpr int kKeptFreeMemory = 256 << 20;
}  // namespace

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
#endif
}

}  // namespace tessaro
