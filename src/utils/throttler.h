#pragma once

#include "core/state/scheduler.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace zarvo {

// Lets a callback run at most once per interval and drops the calls in between. The interval is
// counted on the wall clock from the end of the last run; a call exactly one interval later is
// still dropped.
class Throttler {
public:
    Throttler(std::chrono::milliseconds throttleFor, state::Scheduler& scheduler = state::Scheduler::system())
        : _throttleFor(throttleFor), _scheduler(scheduler) {}

    // Runs the callback now, or drops it; does not wait for work the callback starts.
    void call(const std::function<void()>& callback);

private:
    std::chrono::milliseconds _throttleFor;
    state::Scheduler& _scheduler;
    std::optional<qint64> _lastRunMs;
};

}  // namespace zarvo
