#include "common/allocator.h"

#include <malloc.h>

namespace pcb {

void fixAllocatorThreshold() {
#if defined(__GLIBC__)
    // Setting it at all turns glibc's moving threshold off (and with it the moving trim
    // threshold); 128 KiB is the value glibc starts from.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace pcb
