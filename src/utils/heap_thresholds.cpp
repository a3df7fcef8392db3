#include "utils/heap_thresholds.h"

#include <cstdlib>  // says whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvo {

void fixHeapThresholds() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, int(kOwnMapFromBytes));
    mallopt(M_TRIM_THRESHOLD, int(kArenaKeepsAtMostBytes));
#endif
}

}  // namespace zarvo
