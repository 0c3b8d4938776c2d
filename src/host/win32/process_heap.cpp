#include "host/win32/process_heap.h"

#include <malloc.h>

void KeepFreedHeapMemory() {
#ifdef __GLIBC__
  // Blocks below 32 MB come from the heap rather than from mappings of their own, and up to
  // 256 MB of free heap is kept; anything larger still goes back.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
