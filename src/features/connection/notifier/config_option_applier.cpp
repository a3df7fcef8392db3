/*
 * Turns changes of the option document into reconnects. A change enters through onDocument, passes
 * consider, which spaces the reconnects out, and ends in act, which starts one of two detached
 * tasks: a plain restart or a TUN switch. A change that has to wait comes back through
 * applyLatest. The steps share the running flag, the pending timer, the time of the last reconnect
 * and the missed flag, and build carries a change that was held back into the next run of the
 * service.
 */
#include "features/connection/notifier/config_option_applier.h"

#include "core/logger/logger.h"
#include "core/state/one_shot.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/settings/data/config_options.h"
#include "utils/detached_task.h"

namespace zarvo {

namespace {

using Options = settings::ConfigOptions;

// The option holder's logger, as before the applying moved here.
log::Logger logger() { return log::Logger(QStringLiteral("ConfigOptionNotifier"), log::Category::application); }

// Until the connection reaches disconnected (or an error), or the limit passes: whether it did.
QCoro::Task<bool> disconnected(state::Container& container, std::chrono::milliseconds limit) {
    // Copies of the one-shot go to both the listener and the timer, so either can end the wait:
    // true from the status, false from the limit.
    const state::OneShot<bool> reached;
    auto subscription = container.listen(
        connectionNotifierProvider,
        [reached](const auto&, const state::AsyncValue<ConnectionStatus>& next) {
            // An error state counts as down too, because toggleConnection connects from an error
            // just as it does from disconnected.
            if (next.hasError() || (next.isData() && next.valueOrNull()->template is<ConnectionStatus::Disconnected>()))
                reached.set(true);
        },
        true);
    auto& scheduler = container.scheduler();
    const auto timer = scheduler.schedule(limit, [reached] { reached.set(false); });
    const bool done = co_await reached;
    scheduler.cancel(timer);
    co_return done;
}

// Off, then on again once the connection is down. Holds the connection, not the option holder,
// whose rebuild (the service stops running) must not end it.
QCoro::Task<> switchTun(std::shared_ptr<ConnectionNotifier> connection, std::chrono::milliseconds limit) {
    // toggleConnection picks its direction from the current status: from connected it disconnects,
    // and the second call below, made from disconnected or an error, connects.
    auto off = connection->toggleConnection();
    co_await off;
    // The notifier may have been disposed during the wait, so mounted() is checked after each
    // await before its ref is used again.
    if (!connection->mounted()) co_return;
    auto down = disconnected(connection->ref().container(), limit);
    const bool reached = co_await down;
    if (!connection->mounted()) co_return;
    // Toggling now would act on a status that is not down yet: it would disconnect again or only
    // log.
    if (!reached) {
        log::Logger(QStringLiteral("ConfigOptionNotifier")).warning(QStringLiteral("connection did not stop in time, not reconnecting"));
        co_return;
    }
    auto on = connection->toggleConnection();
    co_await on;
}

// The profile is looked up when the task runs. Without one, reconnect disconnects instead of
// restarting.
QCoro::Task<> reconnectWithActiveProfile(std::shared_ptr<ConnectionNotifier> connection) {
    auto loading = state::future(connection->ref().container(), activeProfileProvider);
    auto profile = co_await loading;
    if (!connection->mounted()) co_return;
    auto reconnecting = connection->reconnect(std::move(profile), ConnectionNotifier::ReconnectCause::optionsChanged);
    co_await reconnecting;
}

}  // namespace

// The result is false on every build; the holder exists for the listeners set up here.
QCoro::Task<bool> ConfigOptionApplier::build(state::Ref& ref) {
    auto& scheduler = ref.container().scheduler();
    if (_pending) {
        // The connection went on its way (a restart) with a change still to apply.
        scheduler.cancel(*_pending);
        _missed = true;
    }
    _pending.reset();
    _serviceRunning = ref.watch(serviceRunningProvider);
    std::weak_ptr<ConfigOptionApplier> weak = weak_from_this();
    // A timer cancelled by disposal leaves its change marked as missed, so the next build can
    // still pick it up.
    ref.onDispose([weak, &scheduler] {
        if (auto self = weak.lock(); self && self->_pending) {
            scheduler.cancel(*self->_pending);
            self->_pending.reset();
            self->_missed = true;
        }
    });
    // Once down, the next connect takes the document of its moment: nothing is missed.
    ref.listen(
        connectionNotifierProvider,
        [weak](const auto&, const state::AsyncValue<ConnectionStatus>& next) {
            auto self = weak.lock();
            if (self && next.isData() && next.valueOrNull()->template is<ConnectionStatus::Disconnected>()) self->_missed = false;
        },
        true);
    ref.listen(
        Options::singboxConfigOptions,
        [weak](const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next) {
            if (auto self = weak.lock()) self->onDocument(previous, next);
        },
        true);
    // A change made while the connection was on its way (connecting or restarting) is applied now
    // that it runs.
    if (_serviceRunning && _missed) {
        // The flag only says that something changed. The comparison below decides whether a
        // reconnect is needed, so a change that was undone meanwhile costs nothing.
        _missed = false;
        const auto applied = lastApplied();
        const auto current = ref.read(Options::singboxConfigOptions);
        if (!applied || current != *applied) consider(current, applied);
    }
    co_return false;
}

std::optional<SingboxConfigOption> ConfigOptionApplier::lastApplied() {
    return ref().container().read(connectionRepositoryProvider)->lastAppliedOptions();
}

void ConfigOptionApplier::onDocument(const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next) {
    if (!previous || next == *previous) return;
    if (!_serviceRunning) {
        // Only noted here. build takes it up once the service runs, unless a disconnected status
        // clears it first.
        _missed = true;
        return;
    }
    const auto applied = lastApplied();
    if (applied && next == *applied) return;
    consider(next, applied);
}

void ConfigOptionApplier::consider(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied) {
    auto& scheduler = ref().container().scheduler();
    const qint64 now = scheduler.nowMs();
    if (_lastReconnectAt && now - *_lastReconnectAt <= kReconnectGap.count()) {
        // Within the gap: the latest document goes once the gap has passed.
        if (!_pending) {
            // With the last reconnect at 1000 and now at 1040, the difference of 40 is within 100,
            // so the wait is 1000 + 100 + 1 - 1040 = 61. The timer is then due at 1101, just past
            // the gap, whose end at 1100 still counts as inside.
            const auto wait = std::chrono::milliseconds(*_lastReconnectAt + kReconnectGap.count() + 1 - now);
            std::weak_ptr<ConfigOptionApplier> weak = weak_from_this();
            _pending = scheduler.schedule(wait, [weak] {
                if (auto self = weak.lock()) self->applyLatest();
            });
        }
        return;
    }
    act(next, applied);
}

// Reads the document afresh instead of keeping the one that set the timer, so several changes
// within the gap become one reconnect. The id is cleared first, so that a later change can set a
// new timer.
void ConfigOptionApplier::applyLatest() {
    _pending.reset();
    if (!mounted() || !_serviceRunning) return;
    const auto current = ref().container().read(Options::singboxConfigOptions);
    const auto applied = lastApplied();
    if (applied && current == *applied) return;
    act(current, applied);
}

void ConfigOptionApplier::act(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied) {
    auto& container = ref().container();
    // Taken before the task starts, so the gap is counted from the decision and not from the end
    // of the reconnect.
    _lastReconnectAt = container.scheduler().nowMs();
    auto connection = container.notifier(connectionNotifierProvider);
    // When no applied document is known, it cannot be told whether the TUN mode changed, so the
    // full switch below is taken.
    if (applied && applied->enableTun == next.enableTun) {
        startDetached(reconnectWithActiveProfile(connection));
        return;
    }
    logger().debug(QStringLiteral("tun option changed, reconnecting"));
    startDetached(switchTun(connection, kDisconnectWait));
}

const state::AsyncNotifierProvider<ConfigOptionApplier> configOptionApplierProvider(QStringLiteral("configOptionApplierProvider"),
                                                                                    state::Lifetime::keepAlive);

}  // namespace zarvo
