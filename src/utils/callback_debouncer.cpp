/*
 * Keeps at most one scheduled task, identified by `_pending`, and replaces it on each call.
 */
#include "utils/callback_debouncer.h"

namespace zarvo {

CallbackDebouncer::~CallbackDebouncer() {
    if (_pending) _scheduler.cancel(*_pending);
}

void CallbackDebouncer::call(std::function<void()> callback) {
    if (_pending) _scheduler.cancel(*_pending);
    _pending = _scheduler.schedule(_delay, [this, callback = std::move(callback)] {
        // Cleared before the callback runs, so that if it calls `call` again, the new task's id is
        // kept.
        _pending.reset();
        callback();
    });
}

}  // namespace zarvo
