/*
 * Runs the connection's life cycle: it subscribes to the core's status stream, turns user and
 * profile events into repository calls, and turns failures into error states. Both stream events
 * and failures found here go through publish, which drops repeats, sets the state and then
 * triggers the side effects in onStateChanged. Connect attempts run detached under one guard that
 * is held until their failure handling ends. The operations are coroutines that hold a shared
 * pointer to the notifier while suspended and check mounted() after a wait before they touch its
 * ref or state again.
 */
#include "features/connection/notifier/connection_notifier.h"

#include "core/analytics/error_reporting_client.h"
#include "core/app_info/app_info.h"
#include "core/dialog/dialog_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/notifier/connection_services.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "tavrikcore/init_signal.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"
#include "utils/background_release.h"

#include <QCoreApplication>
#include <QTimer>

namespace zarvo {

namespace {

using Status = state::AsyncValue<ConnectionStatus>;

// Packs the failure as an ErrorObject inside an exception pointer. connectionFailureOf unpacks
// exactly this form, so the two must change together.
state::AsyncError errorOf(const ConnectionFailure& failure) {
    return state::AsyncError{std::make_exception_ptr(ErrorObject(failure)), failure.toString(), QString()};
}

// The profile of the active-profile stream's value; none while it has none.
std::optional<ProfileEntity> profileOf(const state::AsyncValue<std::optional<ProfileEntity>>& value) {
    const auto* profile = value.valueOrNull();
    return profile ? *profile : std::nullopt;
}

// False for loading and error states, even when an error still carries an earlier status; isStatus
// is only called with the status of a data state.
bool isData(const Status& state, auto isStatus) {
    const auto* status = state.isData() ? state.valueOrNull() : nullptr;
    return status && isStatus(*status);
}

}  // namespace

// None as well when the error holds something other than a ConnectionFailure, which can happen for
// errors that come from the status stream.
std::optional<ConnectionFailure> connectionFailureOf(const Status& state) {
    const auto* error = state.errorOrNull();
    if (!error || !error->exception) return std::nullopt;
    const auto object = ErrorObject::fromException(error->exception);
    if (const auto* failure = object.as<ConnectionFailure>()) return *failure;
    return std::nullopt;
}

// ---- building -----------------------------------------------------------------------------------

QCoro::Task<ConnectionStatus> ConnectionNotifier::build(state::Ref& ref) {
    // The callbacks hold a weak pointer, so a listener or a late stream event does not keep the
    // notifier alive.
    const std::weak_ptr<ConnectionNotifier> weak = shared_from_this();
    ref.listen(activeProfileProvider, [weak](const auto& previous, const auto& next) {
        if (auto self = weak.lock()) self->onActiveProfileChanged(previous ? profileOf(*previous) : std::nullopt, profileOf(next));
    });
    ref.watch(coreRestartSignalProvider);

    // Every status and error goes through `publish`, the first one included, so that each change
    // is seen with the state before it.
    const state::OneShot<ConnectionStatus> first;
    // Created empty so that the dispose handler can be registered before the stream is listened
    // to; the real subscription is moved in below.
    auto subscription = std::make_shared<state::Subscription>();
    ref.onDispose([subscription, first] {
        subscription->close();
        // A build still waiting for the first status would otherwise stay suspended after its
        // subscription is closed.
        first.fail(std::make_exception_ptr(std::runtime_error("the connection state was built again")));
    });
    StreamObserver<ConnectionStatus> observer{
        [weak, first](const ConnectionStatus& status) {
            auto self = weak.lock();
            if (!self) return;
            if (const auto* d = status.as<ConnectionStatus::Disconnected>(); d && d->connectionFailure) {
                // The preference is changed on the next turn of the event loop, not in the middle
                // of handling the status. The notifier may be gone by then, hence the second
                // check.
                QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
                    if (auto later = weak.lock(); later && later->mounted()) later->setStartedByUser(false);
                });
            }
            self->logger().info(QStringLiteral("connection status: ") + status.format());
            // Published before the one-shot is set, so the state and its side effects are in place
            // when build resumes.
            self->publish(Status::data(status));
            first.set(status);
        },
        [weak, first](const ErrorObject& error) {
            if (auto self = weak.lock())
                self->publish(Status::error(state::AsyncError{std::make_exception_ptr(error), error.toString(), QString()}));
            first.fail(std::make_exception_ptr(error));
        },
        {},
    };
    *subscription = ref.read(connectionRepositoryProvider)->watchConnectionStatus().listen(std::move(observer));
    // The await yields a reference, so the status is copied before it is returned.
    auto& status = co_await first;
    ConnectionStatus copy = status;
    co_return copy;
}

// Single way in for new states. If reading the current state throws std::bad_optional_access,
// there is none yet, and onStateChanged gets an empty previous.
void ConnectionNotifier::publish(Status next) {
    std::optional<Status> previous;
    try {
        previous = state();
    } catch (const std::bad_optional_access&) {
    }
    // A repeated state ends here, so it causes no second crash mark, haptic or heap trim.
    if (previous && *previous == next) return;
    setState(next);
    onStateChanged(previous, next);
}

// Runs after the new state is set, and compares it with the one before to tell a real transition
// from a first status.
void ConnectionNotifier::onStateChanged(const std::optional<Status>& previous, const Status& next) {
    if (!mounted()) return;
    auto& container = ref().container();
    const auto connected = [](const ConnectionStatus& s) { return s.is<ConnectionStatus::Connected>(); };
    if (isData(next, connected)) container.read(connectionCrashRecorderProvider)->mark(QStringLiteral("connected"));
    if (isData(next, [](const ConnectionStatus& s) { return s.is<ConnectionStatus::Disconnected>(); }))
        container.read(connectionCrashRecorderProvider)->mark(QString());
    // Needs an earlier status that was not connected. Going from loading to connected, as when the
    // core already runs at the first status, gives no impact, and neither does going from an error
    // to connected.
    if (previous && previous->isData() && !isData(*previous, connected) && isData(next, connected))
        container.read(connectionHapticsProvider)->heavyImpact();
    // Connecting builds and sends the whole configuration (tens of megabytes with a large profile),
    // disconnecting drops the connection's state: what they freed goes back to the system.
    const auto settled = [](const ConnectionStatus& s) {
        return s.is<ConnectionStatus::Connected>() || s.is<ConnectionStatus::Disconnected>();
    };
    // True only when a connecting or disconnecting status gives way to connected or disconnected.
    // A switch to an error state does not count.
    if (previous && previous->isData() && !isData(*previous, settled) && isData(next, settled)) trimHeapSoon();
}

void ConnectionNotifier::onActiveProfileChanged(const std::optional<ProfileEntity>& previous,
                                                const std::optional<ProfileEntity>& next) {
    // The first profile to appear, and a change of the same profile's name or figures, are no
    // change of the active profile.
    if (!previous) return;
    // When the active profile is gone, next is empty and the check lets it through; reconnect then
    // disconnects.
    if (next && next->id() == previous->id()) return;
    startDetached(reconnect(next));
}

// ---- operations ---------------------------------------------------------------------------------

QCoro::Task<> ConnectionNotifier::toggleConnection() {
    // Keeps the notifier alive while the coroutine is suspended, even if its other owners let go.
    auto self = shared_from_this();
    auto& container = ref().container();
    // A copy, because the status pointer taken below points into it and must outlast changes of
    // the live state.
    const Status current = state();
    if (current.hasError()) {
        container.read(connectionHapticsProvider)->lightImpact();
        connect();
        co_return;
    }
    const auto* status = current.isData() ? current.valueOrNull() : nullptr;
    if (!status) co_return;
    if (status->is<ConnectionStatus::Disconnected>()) {
        container.read(connectionHapticsProvider)->lightImpact();
        setStartedByUser(true);
        container.read(connectionCrashRecorderProvider)->mark(QStringLiteral("connecting"));
        connect();
    } else if (status->is<ConnectionStatus::Connected>()) {
        container.read(connectionHapticsProvider)->mediumImpact();
        setStartedByUser(false);
        auto disconnecting = disconnect();
        co_await disconnecting;
    } else {
        logger().warning(QStringLiteral("switching status, debounce"));
    }
}

// The guard lets one attempt run at a time; a call made meanwhile reaches the second callback,
// which only logs. The captured self keeps the notifier alive for the attempt.
void ConnectionNotifier::connect() {
    auto self = shared_from_this();
    const auto log = logger();
    startDetached(_connectGuard.run([self] { return self->connectAttempt(); },
                                    [log] {
                                        log.debug(QStringLiteral(
                                            "connect called while another connect/disconnect is still running, ignoring"));
                                    }));
}

// The attempt holds the guard until its failure steps are done, so that an older attempt's
// error never lands on a newer attempt's status.
QCoro::Task<> ConnectionNotifier::connectAttempt() {
    auto self = shared_from_this();
    auto waiting = state::future(ref().container(), activeProfileProvider);
    const auto profile = co_await waiting;
    if (!mounted()) co_return;
    if (!profile) {
        logger().info(QStringLiteral("no active profile, not connecting"));
        co_return;
    }
    auto& container = ref().container();
    auto repository = container.read(connectionRepositoryProvider);
    auto connecting = repository->connect(*profile, container.read(Preferences::disableMemoryLimit));
    const auto connected = co_await connecting;
    // Success sets nothing here: the connecting and connected statuses arrive through the stream.
    if (connected || !mounted()) co_return;
    auto failing = connectFailed(connected.error());
    co_await failing;
}

// Handles a failed attempt in order: the alert, the automatic report, the extra event for a panic,
// and the error state last. All of it except the report is awaited, so the guard stays held until
// the error is set.
QCoro::Task<> ConnectionNotifier::connectFailed(ConnectionFailure failure) {
    auto self = shared_from_this();
    const QString text = failure.toString();
    logger().warning(QStringLiteral("error connecting"), failure);
    // This failure has its own path: it raises a signal and leaves without an alert, a report or
    // an error state.
    if (const auto error = failure.unexpectedError(); error && error->is<ZarvoForeignVpnBlock>()) {
        setStartedByUser(false);
        ref().container().notifier(zarvoForeignVpnSignalProvider)->raise(*error->as<ZarvoForeignVpnBlock>());
        co_return;
    }
    auto alerting = showAlert(failure);
    co_await alerting;
    if (!mounted()) co_return;
    logger().warning(text);
    // Detached, so a slow send does not hold the connect guard. A failure text of 1000 characters
    // is cut to 400, which makes a note of 416 with the 16 characters of the prefix.
    startDetached(autoReport(QStringLiteral("connect failed: ") + text.left(kReportNoteLength)));
    // The match is case-sensitive and looks at the failure's text form, the same text that is sent
    // as the event's error.
    if (text.contains(QStringLiteral("panic"))) {
        auto client = ref().container().read(errorReportingClientProvider);
        ReportEvent event;
        event.error = ErrorObject(text);
        event.timestamp = QDateTime::currentDateTimeUtc();
        event.level = ReportLevel::error;
        auto capturing = client->captureEvent(std::move(event), std::nullopt, ReportHint{});
        co_await capturing;
        if (!mounted()) co_return;
    }
    setStartedByUser(false);
    setFailure(failure);
}

// Sends at most one report per gap. Its errors end in the debug log, because the task runs
// detached and nobody waits for its outcome.
QCoro::Task<> ConnectionNotifier::autoReport(QString note) {
    auto self = shared_from_this();
    try {
        auto loading = state::future(ref().container(), appInfoProvider);
        const AppInfoEntity info = co_await loading;
        if (!mounted()) co_return;
        const qint64 now = ref().container().scheduler().wallClockMs();
        // With a last report at 0, one at 599,999 ms is skipped and one at 600,000 ms goes out.
        if (_lastAutoReport && now - *_lastAutoReport < kAutoReportGapMs) co_return;
        // Taken before the send: a report that fails still holds the next one back.
        _lastAutoReport = now;
        auto recorder = ref().container().read(connectionCrashRecorderProvider);
        auto sending = recorder->send(info.version, note);
        co_await sending;
    } catch (...) {
        logger().debug(QStringLiteral("auto report failed: ") + ErrorObject::fromCurrentException().toString());
    }
}

// An alert that cannot be shown is logged: it is no crash of the app.
QCoro::Task<> ConnectionNotifier::showAlert(ConnectionFailure failure) {
    auto self = shared_from_this();
    try {
        auto loading = state::future(ref().container(), translationsProvider);
        // The translations are needed before the failure can be put into words, so a failure to
        // load them also ends in the catch below.
        const auto texts = co_await loading;
        if (!mounted()) co_return;
        auto dialogs = ref().container().read(dialogServiceProvider);
        auto alert = dialogs->showCustomAlertFromErr(failure.present(textLookup(texts)));
        co_await alert;
    } catch (...) {
        logger().warning(QStringLiteral("failed to show the alert"), std::current_exception());
    }
}

// Reports only failure; after a successful stop the disconnected status comes from the stream. The
// alert is detached, so the error state is set without waiting for it.
QCoro::Task<> ConnectionNotifier::disconnect() {
    auto self = shared_from_this();
    auto repository = ref().container().read(connectionRepositoryProvider);
    auto stopping = repository->disconnect();
    const auto stopped = co_await stopping;
    if (stopped || !mounted()) co_return;
    logger().warning(QStringLiteral("error disconnecting"), stopped.error());
    startDetached(showAlert(stopped.error()));
    setFailure(stopped.error());
}

QCoro::Task<> ConnectionNotifier::reconnect(std::optional<ProfileEntity> profile, ReconnectCause cause) {
    auto self = shared_from_this();
    // Callers need not check the status themselves: a profile change while disconnected,
    // connecting or in an error state ends here.
    if (!mounted() || !isConnected()) co_return;
    if (!profile) {
        logger().info(QStringLiteral("no active profile, disconnecting"));
        auto disconnecting = disconnect();
        co_await disconnecting;
        co_return;
    }
    logger().info(cause == ReconnectCause::optionsChanged ? QStringLiteral("options changed, reconnecting")
                                                          : QStringLiteral("active profile changed, reconnecting"));
    setStartedByUser(true);
    auto& container = ref().container();
    auto repository = container.read(connectionRepositoryProvider);
    auto restarting = repository->reconnect(*profile, container.read(Preferences::disableMemoryLimit));
    const auto restarted = co_await restarting;
    if (restarted || !mounted()) co_return;
    logger().warning(QStringLiteral("error reconnecting"), restarted.error());
    // The error state comes first and the alert follows detached, the reverse of connectFailed,
    // where the alert is awaited before the state changes.
    setFailure(restarted.error());
    startDetached(showAlert(restarted.error()));
}

QCoro::Task<> ConnectionNotifier::abortConnection() {
    auto self = shared_from_this();
    if (!mounted()) co_return;
    const Status current = state();
    const auto* status = current.isData() ? current.valueOrNull() : nullptr;
    // Unlike toggleConnection, this also stops a connection that is still connecting. Loading,
    // error, disconnected and disconnecting states are left alone.
    if (!status || !(status->is<ConnectionStatus::Connected>() || status->is<ConnectionStatus::Connecting>())) co_return;
    logger().debug(QStringLiteral("aborting connection"));
    auto disconnecting = disconnect();
    co_await disconnecting;
}

// ---- helpers ------------------------------------------------------------------------------------

void ConnectionNotifier::setFailure(const ConnectionFailure& failure) {
    // The last known status travels with the error. It is copied out of the current state before
    // publish replaces that state.
    const auto* previous = state().valueOrNull();
    publish(Status::error(errorOf(failure), previous ? std::optional(*previous) : std::nullopt));
}

void ConnectionNotifier::setStartedByUser(bool value) {
    ref().container().notifier(Preferences::startedByUser)->update(value);
}

// False in an error state, even when the status kept with the error is connected. After a failed
// restart, reconnect therefore does nothing until a connected status arrives again.
bool ConnectionNotifier::isConnected() const {
    return isData(state(), [](const ConnectionStatus& s) { return s.is<ConnectionStatus::Connected>(); });
}

const state::AsyncNotifierProvider<ConnectionNotifier> connectionNotifierProvider(
    QStringLiteral("connectionNotifierProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
