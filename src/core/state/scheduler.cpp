/*
 * Runs delayed tasks, either on Qt timers or on a clock moved by hand. Both schedulers number
 * tasks upwards from 1, treat negative delays as zero and forget a task before calling it, so a
 * running task may schedule or cancel freely; cancelling itself does nothing.
 */
#include "core/state/scheduler.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <unordered_map>

namespace zarvo::state {

Scheduler& Scheduler::system() {
    static QtScheduler instance;
    return instance;
}

struct QtScheduler::Impl {
    QElapsedTimer clock;
    TaskId next = 1;
    std::unordered_map<TaskId, QTimer*> timers;
};

QtScheduler::QtScheduler() : _impl(std::make_unique<Impl>()) { _impl->clock.start(); }

QtScheduler::~QtScheduler() {
    // Pending tasks are dropped unrun. Their closures capture `this`, so no timer may outlive the
    // scheduler.
    for (auto& [id, timer] : _impl->timers) delete timer;
}

qint64 QtScheduler::nowMs() const { return _impl->clock.elapsed(); }

qint64 QtScheduler::wallClockMs() const { return QDateTime::currentMSecsSinceEpoch(); }

Scheduler::TaskId QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    const TaskId id = _impl->next++;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)]() {
        auto it = _impl->timers.find(id);
        if (it == _impl->timers.end()) return;
        QTimer* t = it->second;
        _impl->timers.erase(it);
        // The running closure belongs to this timer's connection, so an immediate delete would
        // destroy `task` before it is called.
        t->deleteLater();
        task();
    });
    _impl->timers.emplace(id, timer);
    timer->start(static_cast<int>(std::max<qint64>(0, delay.count())));
    return id;
}

void QtScheduler::cancel(TaskId id) {
    auto it = _impl->timers.find(id);
    if (it == _impl->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    _impl->timers.erase(it);
}

ManualScheduler::ManualScheduler(qint64 startWallClockMs) : _wallStart(startWallClockMs) {}

Scheduler::TaskId ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    const TaskId id = _next++;
    _tasks.emplace(Key{_now + std::max<qint64>(0, delay.count()), id}, std::move(task));
    return id;
}

void ManualScheduler::cancel(TaskId id) {
    // The map is ordered by due time first, so finding an id takes a full scan.
    for (auto it = _tasks.begin(); it != _tasks.end(); ++it) {
        if (it->first.id == id) {
            _tasks.erase(it);
            return;
        }
    }
}

void ManualScheduler::advance(std::chrono::milliseconds by) {
    const qint64 target = _now + by.count();
    while (!_tasks.empty() && _tasks.begin()->first.due <= target) {
        auto node = _tasks.extract(_tasks.begin());
        // The clock stops at each due time, so follow-up tasks count from there: in `advance(200)`
        // from 0, a task due at 100 that schedules another 50 later sees it run at 150.
        _now = std::max(_now, node.key().due);
        node.mapped()();
    }
    _now = target;
}

}  // namespace zarvo::state
