/*
 * Repeats a task by alternating between checks and runs. `start` goes to `check`, which either
 * runs the task or schedules another check. A run has two possible reporters, its coroutine and
 * its time limit timer; both go to `runEnded`, where the run id lets only the first one count.
 * `runEnded` then records the outcome in `_last`, from which `period` picks the next wait.
 */
#include "core/state/periodic_task_scheduler.h"

#include "core/model/error_object.h"

#include <algorithm>

namespace zarvo::state {

namespace {

// Runs one run of the task and reports its outcome, unless the scheduler is gone by then.
QCoro::Task<> runOnce(std::weak_ptr<PeriodicTaskScheduler> weak, PeriodicTaskScheduler::Task task, CancelToken cancel,
                      std::function<void(std::shared_ptr<PeriodicTaskScheduler>, bool, QString)> report) {
    bool succeeded = true;
    QString error;
    try {
        // `task` is this coroutine's own copy, so what the callable captured stays alive during
        // the wait even if the scheduler is destroyed.
        auto running = task(std::move(cancel));
        co_await running;
    } catch (...) {
        succeeded = false;
        error = ErrorObject::fromCurrentException().toString();
    }
    if (auto self = weak.lock()) report(std::move(self), succeeded, error);
}

}  // namespace

PeriodicTaskScheduler::PeriodicTaskScheduler(state::Scheduler& scheduler, PeriodicTaskSettings settings, Task task)
    : _scheduler(scheduler), _settings(std::move(settings)), _task(std::move(task)) {}

PeriodicTaskScheduler::~PeriodicTaskScheduler() { stop(); }

void PeriodicTaskScheduler::start() {
    if (_started) return;
    _started = true;
    check();
}

void PeriodicTaskScheduler::stop() {
    _started = false;
    cancelCheck();
    giveUpRunning();
}

void PeriodicTaskScheduler::giveUpRunning() {
    if (!_running) return;
    if (_running->limit) _scheduler.cancel(*_running->limit);
    // The token is copied out and the run forgotten before cancelling, so if cancelling ends the
    // work at once, `runEnded` finds no run and drops the outcome.
    CancelToken cancel = _running->cancel;
    _running.reset();
    cancel.cancel();
}

bool PeriodicTaskScheduler::trigger() {
    if (!_started) return false;
    if (_running && _scheduler.nowMs() - _running->startedMs < _settings.timeLimit.count()) {
        logger().debug(QStringLiteral("[") + _settings.name + QStringLiteral("] is running, trigger ignored"));
        return false;
    }
    run();
    return true;
}

std::chrono::milliseconds PeriodicTaskScheduler::period() const {
    return !_last || _last->succeeded ? _settings.interval : _settings.minPause;
}

void PeriodicTaskScheduler::cancelCheck() {
    if (_check) _scheduler.cancel(*_check);
    _check.reset();
}

void PeriodicTaskScheduler::scheduleCheck() {
    cancelCheck();
    // With the defaults, a good run gives 900 s / 2 = 450 s; a failed one gives 300 s / 2 = 150 s,
    // raised to 300 s.
    const auto pause = std::clamp(period() / 2, _settings.minPause, _settings.maxPause);
    std::weak_ptr<PeriodicTaskScheduler> weak = weak_from_this();
    _check = _scheduler.schedule(pause, [weak] {
        if (auto self = weak.lock()) {
            self->_check.reset();
            self->check();
        }
    });
}

void PeriodicTaskScheduler::check() {
    if (!_started) return;
    if (_running) {
        scheduleCheck();
        return;
    }
    // Measured from the start of the last run, and only at checks: a run taking 10 s is checked at
    // 460 s, then 910 s, so the next one starts at 910 s and not at 900 s.
    const bool due = !_last || _scheduler.nowMs() - _last->startedMs >= period().count();
    if (due)
        run();
    else
        scheduleCheck();
}

void PeriodicTaskScheduler::run() {
    cancelCheck();
    giveUpRunning();
    const std::uint64_t id = _nextRunId++;
    _running = Running{id, _scheduler.nowMs(), std::nullopt, CancelToken()};
    std::weak_ptr<PeriodicTaskScheduler> weak = weak_from_this();
    _running->limit = _scheduler.schedule(_settings.timeLimit, [weak, id] {
        if (auto self = weak.lock()) self->runEnded(id, false, QStringLiteral("the run took longer than its time limit"));
    });
    // Comes last because the coroutine starts at once and may end inside this call; `_running` and
    // its limit must already be there for `runEnded` to clear.
    runOnce(weak, _task, _running->cancel, [id](std::shared_ptr<PeriodicTaskScheduler> self, bool succeeded, QString error) {
        self->runEnded(id, succeeded, error);
    });
}

void PeriodicTaskScheduler::runEnded(std::uint64_t id, bool succeeded, const QString& error) {
    if (!_running || _running->id != id) return;
    // Copied before `giveUpRunning` clears `_running`, which holds the start time.
    _last = LastRun{_running->startedMs, succeeded};
    // An abandoned run is told to stop; for one that ended on its own this changes nothing.
    giveUpRunning();
    if (!succeeded) logger().warning(QStringLiteral("[") + _settings.name + QStringLiteral("] run failed"), error);
    if (_started) scheduleCheck();
}

}  // namespace zarvo::state
