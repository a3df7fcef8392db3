#include "utils/background_release.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvo {

void trimHeapSoon() {
#if defined(__GLIBC__)
    static std::atomic<bool> pending{false};
    if (pending.exchange(true)) return;
    detail::onWorker([] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

}  // namespace zarvo
