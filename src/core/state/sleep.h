#pragma once

#include "core/state/scheduler.h"

#include <qcoro/qcorotask.h>

#include <chrono>

namespace zarvo::state {

// Goes on once `delay` has passed on `scheduler`'s clock (the container's, so that a test's
// ManualScheduler moves it with advance() instead of real waiting). Main thread only.
QCoro::Task<> sleepFor(Scheduler& scheduler, std::chrono::milliseconds delay);

}  // namespace zarvo::state
