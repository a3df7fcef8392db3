#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace zarvo::state {

// Time and deferred work, injectable so that delays, throttles and periodic work are tested
// without real waiting. Every callback runs on the thread that owns the scheduler.
class Scheduler {
public:
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;

    // Milliseconds on a monotonic clock.
    virtual qint64 nowMs() const = 0;
    // Wall-clock time in milliseconds since the epoch.
    virtual qint64 wallClockMs() const = 0;
    virtual TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual void cancel(TaskId id) = 0;

    // The scheduler of the Qt event loop.
    static Scheduler& system();
};

// Runs tasks on the Qt event loop with QTimer.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    qint64 nowMs() const override;
    qint64 wallClockMs() const override;
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A scheduler whose clock moves only when told: for tests and benchmarks.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(qint64 startWallClockMs = 1'700'000'000'000);
    qint64 nowMs() const override { return _now; }
    qint64 wallClockMs() const override { return _wallStart + _now; }
    TaskId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

    // Moves the clock forward, running every task that falls due, in due order.
    void advance(std::chrono::milliseconds by);
    // Runs the tasks that are due now (zero-delay tasks included).
    void runDue() { advance(std::chrono::milliseconds(0)); }
    std::size_t pendingCount() const { return _tasks.size(); }

private:
    struct Key {
        qint64 due;
        TaskId id;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    qint64 _now = 0;
    qint64 _wallStart;
    TaskId _next = 1;
    std::map<Key, std::function<void()>> _tasks;
};

}  // namespace zarvo::state
