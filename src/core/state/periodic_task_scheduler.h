#pragma once

#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "core/state/scheduler.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo::state {

// When a periodic task runs.
struct PeriodicTaskSettings {
    QString name;
    // The least time between the starts of two runs after a run that finished.
    std::chrono::milliseconds interval = std::chrono::seconds(900);
    // A run still going after this long is abandoned (its cancel token is cancelled) and counts as
    // failed.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(300);
    // Bounds of the pause between two checks (half of the period that is waited for).
    std::chrono::milliseconds minPause = std::chrono::seconds(300);
    std::chrono::milliseconds maxPause = std::chrono::seconds(10800);
};

// Runs a task at once when started, then again once `interval` has passed since the start of the
// last run that finished, or `minPause` since one that failed or was abandoned. It checks after
// half of that period (within the pause bounds). Past runs are remembered in memory only. Time
// comes from a Scheduler, so tests move it by hand.
class PeriodicTaskScheduler final : public std::enable_shared_from_this<PeriodicTaskScheduler>,
                                    private log::InfraLogger<PeriodicTaskScheduler> {
public:
    // The work of one run; a thrown error marks the run as failed. The token is cancelled when the
    // run is given up (past its time limit, replaced by a trigger, or the scheduler stopped): the
    // work then ends what it started.
    using Task = std::function<QCoro::Task<>(CancelToken cancel)>;

    PeriodicTaskScheduler(state::Scheduler& scheduler, PeriodicTaskSettings settings, Task task);
    ~PeriodicTaskScheduler();

    void start();
    // No run starts after this; a run still going is cancelled and its outcome is dropped.
    void stop();
    // Runs the task now, unless a run that began less than `timeLimit` ago is still going.
    // Yields whether a run started.
    bool trigger();

    bool started() const { return _started; }
    bool running() const { return _running.has_value(); }
    const PeriodicTaskSettings& settings() const { return _settings; }

private:
    struct LastRun {
        qint64 startedMs = 0;
        bool succeeded = false;
    };
    struct Running {
        std::uint64_t id = 0;
        qint64 startedMs = 0;
        std::optional<state::Scheduler::TaskId> limit;
        CancelToken cancel;
    };

    void run();
    void runEnded(std::uint64_t id, bool succeeded, const QString& error);
    void check();
    void scheduleCheck();
    std::chrono::milliseconds period() const;
    void cancelCheck();
    // Cancels the running run's work and forgets it.
    void giveUpRunning();

    state::Scheduler& _scheduler;
    PeriodicTaskSettings _settings;
    Task _task;
    bool _started = false;
    std::optional<LastRun> _last;
    std::optional<Running> _running;
    std::optional<state::Scheduler::TaskId> _check;
    std::uint64_t _nextRunId = 1;
};

}  // namespace zarvo::state
