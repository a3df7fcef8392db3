#include "utils/background_release.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvo {

#if defined(__GLIBC__)
namespace {

// A trim holds each arena's lock while it walks that arena (tens of milliseconds for a heap that
// held large lists), and a thread that allocates or frees in that arena meanwhile waits. Run at
// once, it would land on the frames that show what freed the memory; it waits until the requests
// have been quiet for a moment (and no longer than a second after the first one waiting).
constexpr std::chrono::milliseconds kQuiet{40};
constexpr std::chrono::milliseconds kAtMost{1'000};

using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> lastRequest{0};
std::atomic<Clock::rep> firstRequest{0};  // 0: none waiting
std::atomic<bool> pending{false};

void trimWhenQuiet() {
    while (true) {
        const auto now = Clock::now().time_since_epoch();
        const auto quietFor = now - Clock::duration(lastRequest.load());
        const auto waitedFor = now - Clock::duration(firstRequest.load());
        if (quietFor >= kQuiet || waitedFor >= kAtMost) break;
        std::this_thread::sleep_for(std::min(kQuiet - quietFor, kAtMost - waitedFor));
    }
    // A request from here on asks for a trim that starts after it: this one.
    firstRequest = 0;
    pending = false;
    malloc_trim(0);
}

}  // namespace
#endif

void trimHeapSoon() {
#if defined(__GLIBC__)
    const auto now = Clock::now().time_since_epoch().count();
    lastRequest = now;
    Clock::rep none = 0;
    firstRequest.compare_exchange_strong(none, now);
    if (pending.exchange(true)) return;
    if (!QCoreApplication::instance()) {
        // The application is going: at once, here.
        firstRequest = 0;
        pending = false;
        malloc_trim(0);
        return;
    }
    detail::onWorker(&trimWhenQuiet);
#endif
}

}  // namespace zarvo
