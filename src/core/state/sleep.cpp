/*
 * Suspends the caller on a one-shot signal that a scheduled task sets.
 */
#include "core/state/sleep.h"

#include "core/state/one_shot.h"

namespace zarvo::state {

QCoro::Task<> sleepFor(Scheduler& scheduler, std::chrono::milliseconds delay) {
    OneShot<> due;
    scheduler.schedule(delay, [due] { due.set(); });
    co_await due;
}

}  // namespace zarvo::state
