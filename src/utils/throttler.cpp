/*
 * Drops calls that come too soon after the last completed run.
 */
#include "utils/throttler.h"

namespace zarvo {

void Throttler::call(const std::function<void()>& callback) {
    if (_lastRunMs && _scheduler.wallClockMs() - *_lastRunMs <= _throttleFor.count()) return;
    callback();
    // Not reached when the callback throws, so a failed run starts no new interval.
    _lastRunMs = _scheduler.wallClockMs();
}

}  // namespace zarvo
