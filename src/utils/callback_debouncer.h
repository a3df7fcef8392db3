#pragma once

#include "core/state/scheduler.h"

#include <chrono>
#include <functional>
#include <optional>

namespace zarvo {

// Runs only the last callback of a burst, a fixed delay after it. A callback still waiting when
// the debouncer dies never runs.
class CallbackDebouncer {
public:
    explicit CallbackDebouncer(std::chrono::milliseconds delay, state::Scheduler& scheduler = state::Scheduler::system())
        : _delay(delay), _scheduler(scheduler) {}
    ~CallbackDebouncer();
    CallbackDebouncer(const CallbackDebouncer&) = delete;
    CallbackDebouncer& operator=(const CallbackDebouncer&) = delete;

    // Schedules the callback and cancels the one still waiting, if any.
    void call(std::function<void()> callback);

private:
    std::chrono::milliseconds _delay;
    state::Scheduler& _scheduler;
    std::optional<state::Scheduler::TaskId> _pending;
};

}  // namespace zarvo
