/*
 * Reads the start-at-login switch when built, then reads it again on a timer that reschedules
 * itself after each tick, and publishes the result as the notifier's state. Turning the switch on
 * or off goes through the same service and publishes the requested value only on success. Each
 * timer chain has a shared flag that a rebuild or disposal clears to end it.
 */
#include "features/auto_start/notifier/auto_start_notifier.h"

#include "core/app_info/app_info.h"
#include "features/auto_start/data/xdg_auto_start.h"

namespace zarvo {

namespace {
QString enabledText(bool on) { return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); }
}  // namespace

QCoro::Task<bool> AutoStartNotifier::build(state::Ref& ref) {
    // Watched so that new application information rebuilds the service and the timer.
    const auto service = ref.watch(autoStartServiceProvider);
    const bool enabled = service->isEnabled();
    logger().info(QStringLiteral("auto start is [") + enabledText(enabled) + QLatin1Char(']'));
    startTimer(ref.container().scheduler());
    co_return enabled;
}

void AutoStartNotifier::startTimer(state::Scheduler& scheduler) {
    // Ends the chain of an earlier build, so that two chains do not refresh side by side; each
    // chain checks its own flag.
    if (_timerAlive) *_timerAlive = false;
    auto alive = std::make_shared<bool>(true);
    _timerAlive = alive;
    auto pending = std::make_shared<std::optional<state::Scheduler::TaskId>>();
    // The closure refers to itself only weakly while the waiting task holds it strongly, so it is
    // freed once no task waits instead of keeping itself alive in a cycle.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, alive, pending, &scheduler, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
        pending->reset();
        if (!*alive) return;
        updateStatus();
        // Publishing the state may have ended this chain; without this second check it would
        // schedule another tick.
        if (!*alive) return;
        if (const auto next = weakTick.lock()) *pending = scheduler.schedule(kRefreshPeriod, [next] { (*next)(); });
    };
    *pending = scheduler.schedule(kRefreshPeriod, [tick] { (*tick)(); });
    ref().onDispose([alive, pending, &scheduler] {
        *alive = false;
        if (*pending) scheduler.cancel(**pending);
        pending->reset();
    });
}

bool AutoStartNotifier::updateStatus() {
    logger().debug(QStringLiteral("update auto start status"));
    const bool enabled = ref().read(autoStartServiceProvider)->isEnabled();
    setState(state::AsyncValue<bool>::data(enabled));
    return enabled;
}

void AutoStartNotifier::enable() { switchTo(true); }

void AutoStartNotifier::disable() { switchTo(false); }

void AutoStartNotifier::switchTo(bool on) {
    logger().debug(on ? QStringLiteral("enabling auto start") : QStringLiteral("disabling auto start"));
    const auto service = ref().read(autoStartServiceProvider);
    const auto done = on ? service->enable() : service->disable();
    if (!done) {
        logger().warning(on ? QStringLiteral("error enabling auto start") : QStringLiteral("error disabling auto start"), done.error());
        return;
    }
    // Stores the requested value without asking the system again; the next tick corrects it if the
    // two differ.
    setState(state::AsyncValue<bool>::data(on));
}

const state::AsyncNotifierProvider<AutoStartNotifier> autoStartNotifierProvider(QStringLiteral("autoStartNotifierProvider"),
                                                                               state::Lifetime::keepAlive);

}  // namespace zarvo
