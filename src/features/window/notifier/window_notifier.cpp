/*
 * Restores the desktop window from saved preferences, then shows, hides and saves it and ends the
 * application in order. Each build runs the restore against the bound window manager. Later calls
 * look the manager up again, so the window's state lives in the manager and the preferences and
 * not in this class. Hiding, a silent start and a vanished tray icon follow one rule: the window
 * stays hidden only while the tray icon is shown, and is minimized otherwise.
 */
#include "features/window/notifier/window_notifier.h"

#include "core/preferences/preferences.h"
#include "features/connection/notifier/connection_notifier.h"
#include "utils/with_timeout.h"

#include <stdexcept>

namespace zarvo {

namespace {
QString pointText(QPointF p) { return QStringLiteral("Offset(%1, %2)").arg(p.x()).arg(p.y()); }
// Takes the shared pointer by value, so the coroutine frame keeps the notifier alive while the
// abort is suspended.
QCoro::Task<> abortConnectionOf(std::shared_ptr<ConnectionNotifier> notifier) {
    auto aborting = notifier->abortConnection();
    co_await aborting;
}
QString sizeText(QSizeF s) { return QStringLiteral("Size(%1, %2)").arg(s.width()).arg(s.height()); }
}  // namespace

QCoro::Task<bool> WindowNotifier::build(state::Ref& ref) {
    ref.watch(windowManagerProvider);
    initWindowState();
    co_return true;
}

// Throws when no window is bound, which spares the callers a null check. The provider yields null
// by default, so a binding must be in place before the first build.
std::shared_ptr<WindowManager> WindowNotifier::manager() const {
    auto window = ref().read(windowManagerProvider);
    if (!window) throw std::logic_error("no desktop window is bound");
    return window;
}

bool WindowNotifier::checkWindowVisibility(QPointF position, QSizeF size) const {
    return windowFitsADisplay(position, size, manager()->displays(), kVisibilityTolerance);
}

void WindowNotifier::initWindowState() {
    const auto log = logger();
    const auto window = manager();
    auto& c = ref().container();
    const bool maximized = c.read(Preferences::windowMaximized);
    const QSizeF size = c.read(Preferences::windowSize);
    const std::optional<QPointF> position = c.read(Preferences::windowPosition);
    log.debug(QStringLiteral("window state. maximized: ") + (maximized ? QStringLiteral("true") : QStringLiteral("false")));
    log.debug(QStringLiteral("window state. size: ") + sizeText(size));
    // A saved position counts only if the window would still lie on a present display, so a screen
    // unplugged since the last run leads to centring. The short circuit keeps an empty optional
    // from being dereferenced.
    const bool visible = position && checkWindowVisibility(*position, size);
    log.debug(QStringLiteral("window state. position: ") + (visible ? pointText(*position) : QStringLiteral("centered")));
    const bool silent = c.read(Preferences::silentStart);
    log.debug(QStringLiteral("window state. silent start: ") + (silent ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));

    window->prepare(WindowShowOptions{size, !visible, kMinimumSize});
    if (visible) {
        window->move(*position);
        log.debug(QStringLiteral("restoring window to position: ") + pointText(*position));
    } else {
        log.debug(QStringLiteral("no previous position found, centering window"));
    }
    // Maximizing follows size and position, so the window has a normal geometry to return to.
    if (maximized) {
        window->maximize();
        log.debug(QStringLiteral("restoring window to maximized state"));
    }
    if (silent) {
        // The flag starts out false, so an icon that has not been reported yet counts as missing
        // and the window starts minimized.
        if (window->trayIconShown()) {
            log.debug(QStringLiteral("silent start, remain hidden accessible via tray"));
        } else {
            log.debug(QStringLiteral("silent start without a system tray, showing minimized"));
            window->showMinimized();
        }
        return;
    }
    show(false);
    log.debug(QStringLiteral("showing app window on start"));
}

void WindowNotifier::show(bool focus) {
    const auto window = manager();
    window->show();
    if (focus) window->focus();
    window->setSkipTaskbar(false);
}

void WindowNotifier::hide() {
    const auto window = manager();
    if (!window->trayIconShown()) {
        window->showMinimized();
        return;
    }
    window->hide();
    window->setSkipTaskbar(true);
}

void WindowNotifier::trayIconChanged(bool shown) {
    const auto window = manager();
    // Stored before the early return, so that a later hide() goes by the new state.
    window->setTrayIconShown(shown);
    if (shown || window->isVisible()) return;
    logger().info(QStringLiteral("the tray icon went away, showing the hidden window minimized"));
    window->showMinimized();
    window->setSkipTaskbar(false);
}

void WindowNotifier::showOrHide() {
    if (manager()->isVisible())
        hide();
    else
        show(true);
}

void WindowNotifier::saveWindowState() {
    const auto window = manager();
    auto& c = ref().container();
    // While maximized only the flag is written. Saving the geometry too would replace, say, a kept
    // 900x700 with the full screen's 1920x1080, and the next start would have no smaller size to
    // go back to.
    if (window->isMaximized()) {
        c.notifier(Preferences::windowMaximized)->update(true);
        return;
    }
    const QSizeF size = window->size();
    const QPointF position = window->position();
    c.notifier(Preferences::windowMaximized)->update(false);
    c.notifier(Preferences::windowSize)->update(size);
    c.notifier(Preferences::windowPosition)->update(position);
}

QCoro::Task<> WindowNotifier::exit() {
    const auto log = logger();
    const auto window = manager();
    const auto abort = ref().read(quitConnectionAbortProvider);
    try {
        auto abortTask = abort();
        // The abort is started inside the try block, so a failure to start it is handled like a
        // failure while waiting.
        auto aborting = withTimeout(std::move(abortTask), kAbortLimit);
        co_await aborting;
    } catch (...) {
        log.warning(QStringLiteral("error aborting connection on quit"), std::current_exception());
    }
    // Reached after success, failure and timeout alike: a stuck connection delays quitting but
    // cannot prevent it.
    window->destroy();
}

const state::AsyncNotifierProvider<WindowNotifier> windowNotifierProvider(QStringLiteral("windowNotifierProvider"),
                                                                         state::Lifetime::keepAlive);

const state::Provider<std::shared_ptr<WindowManager>> windowManagerProvider(
    QStringLiteral("windowManagerProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<WindowManager> { return nullptr; });

const state::Provider<QuitConnectionAbort> quitConnectionAbortProvider(
    QStringLiteral("quitConnectionAbortProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> QuitConnectionAbort {
        // Captures the container and not the Ref, because the function runs long after this
        // builder has returned. The container must outlive it.
        state::Container* container = &ref.container();
        return [container] { return abortConnectionOf(container->notifier(connectionNotifierProvider)); };
    });

}  // namespace zarvo
