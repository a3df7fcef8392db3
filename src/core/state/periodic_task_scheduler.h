#pragma once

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
    // A run still going after this long is abandoned and counts as failed.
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
    // The work of one run; a thrown error marks the run as failed.
    using Task = std::function<QCoro::Task<>()>;

    PeriodicTaskScheduler(state::Scheduler& scheduler, PeriodicTaskSettings settings, Task task);
    ~PeriodicTaskScheduler();

    void start();
    // No run starts after this; a run still going ends on its own and its outcome is dropped.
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
    };

    void run();
    void runEnded(std::uint64_t id, bool succeeded, const QString& error);
    void check();
    void scheduleCheck();
    std::chrono::milliseconds period() const;
    void cancelCheck();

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
