/*
 * Turns the core's log stream into the state of the logs page. An update that gets through is
 * parsed, reversed into _entries, filtered and set as the new state; one that arrives during a
 * user pause or an open throttle window waits in a single slot instead. The stream, the timer and
 * the waiting updates belong to a Session that a build creates and its dispose callback closes, so
 * late callbacks check the session before they act. Both filters work on _entries and do not ask
 * the core again.
 */
#include "features/log/notifier/logs_overview_notifier.h"

#include "tavrikcore/init_signal.h"

#include <algorithm>

namespace zarvo {

namespace {
using Logs = state::AsyncValue<std::vector<LogEntity>>;
}

QString LogsOverviewState::toString() const {
    QString logsText = QStringLiteral("loading");
    if (logs.isData())
        logsText = QString::number(logs.requireValue().size()) + QStringLiteral(" entries");
    else if (logs.hasError())
        logsText = QStringLiteral("error");
    return QStringLiteral("LogsOverviewState(logs: ") + logsText + QStringLiteral(", paused: ") +
           (paused ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", filter: ") + filter +
           QStringLiteral(", levelFilter: ") +
           (levelFilter ? QString::fromLatin1(optionName(*levelFilter)) : QStringLiteral("null")) + QLatin1Char(')');
}

LogsOverviewState LogsOverviewNotifier::build(state::Ref& ref) {
    const auto log = logger();
    log.debug(QStringLiteral("adding listeners"));
    ref.disposeDelay(kKeepAlive);
    ref.watch(coreRestartSignalProvider);
    if (!_debouncer) _debouncer.emplace(kFilterDebounce, ref.container().scheduler());

    // A build starts afresh.
    _entries.clear();
    _filterText.clear();
    _level.reset();

    auto session = std::make_shared<Session>();
    // Must be set before subscribe(), which reads _session, as do the methods its callbacks lead
    // to.
    _session = session;
    state::Scheduler* scheduler = &ref.container().scheduler();
    // Captures the session itself rather than reading _session, so it closes the session of its
    // own build even if the field already points to a newer one.
    ref.onDispose([session, scheduler, log] {
        log.debug(QStringLiteral("disposing"));
        session->closed = true;
        session->subscription.close();
        if (session->window) scheduler->cancel(*session->window);
        session->window.reset();
    });

    ref.onCancel([this] { lastObserverLeft(); });
    ref.onResume([this] { observerCameBack(); });

    session->repository = ref.watch(logRepositoryProvider);
    // The stream may replay the core's current buffer inside `listen`: that one becomes the state
    // this build returns, and opens the first throttle window.
    _building = true;
    subscribe();
    _building = false;
    LogsOverviewState initial;
    // Emptying _replayed keeps a later build from showing this update again. With nothing replayed
    // the state stays loading and no window opens, so the first live update is shown at once.
    if (auto replayed = std::exchange(_replayed, std::nullopt)) {
        initial.logs = take(*replayed);
        openWindow();
    }
    return initial;
}

void LogsOverviewNotifier::subscribe() {
    // The error and end callbacks can stay empty: the repository delivers a failure as a data
    // item, which takes the same way as a list.
    const auto session = _session;
    session->subscription = session->repository->watchLogs().listen({
        [this, session](LogResult<LogSnapshot> result) {
            if (session->closed) return;
            if (_building) {
                _replayed = std::move(result);
                return;
            }
            receive(std::move(result));
        },
        {},
        {},
    });
}

void LogsOverviewNotifier::lastObserverLeft() {
    auto& session = *_session;
    // A session paused by the user keeps its subscription, so updates go on landing in
    // heldWhilePaused.
    if (session.closed || session.paused || session.unobserved) return;
    logger().debug(QStringLiteral("pausing"));
    session.unobserved = true;
    session.subscription.close();
    // Coming back subscribes anew, and the stream replays the core's buffer of that moment.
    session.pending.reset();
    // With the old window cancelled, the buffer replayed on return is shown at once instead of
    // waiting for the window to end.
    if (session.window) ref().container().scheduler().cancel(*session.window);
    session.window.reset();
}

void LogsOverviewNotifier::observerCameBack() {
    auto& session = *_session;
    // When the user paused after the last view left, the session stays unsubscribed here, and
    // setPaused(false) subscribes instead.
    if (session.closed || session.paused || !session.unobserved) return;
    logger().debug(QStringLiteral("resuming"));
    session.unobserved = false;
    subscribe();
}

void LogsOverviewNotifier::openWindow() {
    _session->window = ref().container().scheduler().schedule(kThrottle, [this, s = _session] {
        if (!s->closed) endWindow();
    });
}

// For updates at 0, 100, 200 and 300 ms, the first is shown at once and opens a window until 250.
// The one at 200 replaces the one at 100 and is shown at 250, which opens a window until 500, when
// the one from 300 follows.
void LogsOverviewNotifier::receive(LogResult<LogSnapshot> result) {
    auto& session = *_session;
    if (session.paused) {
        session.heldWhilePaused = std::move(result);
        return;
    }
    if (session.window) {
        session.pending = std::move(result);
        return;
    }
    deliver(result);
    openWindow();
}

void LogsOverviewNotifier::endWindow() {
    auto& session = *_session;
    // The window has to be cleared before receive() runs, or the update would go back to pending
    // with no timer left to release it.
    session.window.reset();
    if (!session.pending) return;
    auto next = std::move(*session.pending);
    // Moving the value out leaves the optional engaged, so without this reset the next window
    // would deliver a moved-from result.
    session.pending.reset();
    receive(std::move(next));
}

void LogsOverviewNotifier::deliver(const LogResult<LogSnapshot>& result) {
    // Starts from a copy of the current state, so the pause flag and the shown filters survive a
    // log update.
    LogsOverviewState next = state();
    next.logs = take(result);
    setState(std::move(next));
}

state::AsyncValue<std::vector<LogEntity>> LogsOverviewNotifier::take(const LogResult<LogSnapshot>& result) {
    if (!result) {
        // Drops the old list along with the error, so no later filtering can bring back its
        // entries.
        _entries.clear();
        state::AsyncError error;
        error.exception = std::make_exception_ptr(ErrorObject(result.error()));
        error.message = result.error().toString();
        return Logs::error(std::move(error));
    }
    _entries = result->entries();
    std::reverse(_entries.begin(), _entries.end());
    return Logs::data(filtered());
}

std::vector<LogEntity> LogsOverviewNotifier::filtered() const { return filterLogs(_entries, _filterText, _level); }

void LogsOverviewNotifier::filterMessage(const QString& text) {
    if (!_debouncer) return;
    _filterText = text;
    // The weak pointer keeps a waiting call from prolonging the session; if a rebuild closes that
    // session first, the call does nothing.
    _debouncer->call([this, session = std::weak_ptr<Session>(_session)] {
        const auto s = session.lock();
        if (!s || s->closed || !mounted() || !state().logs.isData()) return;
        LogsOverviewState next = state();
        next.filter = _filterText;
        next.logs = Logs::data(filtered());
        setState(std::move(next));
    });
}

void LogsOverviewNotifier::filterLevel(std::optional<LogLevel> level) {
    _level = level;
    if (!mounted() || !state().logs.isData()) return;
    LogsOverviewState next = state();
    next.levelFilter = level;
    // Filters from _entries, not from the shown list, so lowering the minimum brings back entries
    // hidden before.
    next.logs = Logs::data(filtered());
    setState(std::move(next));
}

void LogsOverviewNotifier::pause() { setPaused(true); }

void LogsOverviewNotifier::resume() { setPaused(false); }

void LogsOverviewNotifier::setPaused(bool paused) {
    if (!_session) return;
    logger().debug(paused ? QStringLiteral("pausing") : QStringLiteral("resuming"));
    _session->paused = paused;
    LogsOverviewState next = state();
    next.paused = paused;
    setState(std::move(next));
    if (paused) return;
    if (_session->unobserved) {
        // Paused by the user while no view looked: follow the log again from the current buffer.
        _session->unobserved = false;
        subscribe();
        return;
    }
    // The pause flag is already off, so receive() shows the held update, or queues it if a
    // throttle window is still open.
    if (auto held = std::exchange(_session->heldWhilePaused, std::nullopt)) receive(std::move(*held));
}

QCoro::Task<> LogsOverviewNotifier::clear() {
    const auto log = logger();
    log.debug(QStringLiteral("clearing"));
    if (!mounted()) co_return;
    const auto repository = ref().read(logRepositoryProvider);
    // Remembers which build asked for the clear: if a rebuild happens during the await, the check
    // below leaves the new build's list alone.
    const std::weak_ptr<Session> session = _session;
    auto clearing = repository->clearLogs();
    const auto cleared = co_await clearing;
    if (!cleared) {
        log.warning(QStringLiteral("error clearing logs"), cleared.error().toString());
        co_return;
    }
    const auto s = session.lock();
    if (!s || s->closed || !mounted()) co_return;
    // A list held back for the end of the throttle window or the pause is older than the clear.
    s->pending.reset();
    s->heldWhilePaused.reset();
    _entries.clear();
    LogsOverviewState next = state();
    // The core publishes nothing after a clear, so the empty list is set here; it also replaces a
    // loading or error state.
    next.logs = Logs::data({});
    setState(std::move(next));
}

const state::NotifierProvider<LogsOverviewNotifier> logsOverviewNotifierProvider(QStringLiteral("logsOverviewNotifierProvider"),
                                                                                 state::Lifetime::autoDispose);

}  // namespace zarvo
