/*
 * Filters the window's events: geometry and state changes are passed to the window notifier to be
 * saved, and a close is refused and handed to a coroutine that hides, exits or asks. That
 * coroutine can outlast this object while its dialog is open, so it holds a guarded pointer to
 * itself and its own reference to the container.
 */
#include "features/window/widget/window_wrapper.h"

#include "core/preferences/preferences.h"
#include "features/window/notifier/window_notifier.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/overlay_layer.h"
#include "utils/detached_task.h"

#include <QCloseEvent>
#include <QGuiApplication>

namespace zarvo {

WindowWrapper::WindowWrapper(state::Container& container, QWidget* window)
    : QObject(window), _container(container), _window(window) {
    window->installEventFilter(this);
}

bool WindowWrapper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window) return false;
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            save();
            break;
        case QEvent::Close:
            // Quitting deletes the window without closing it, so every close is the user's.
            event->ignore();
            // The event needs its answer now, while the decision may wait for a dialog.
            startDetached(onCloseRequested());
            return true;
        default:
            break;
    }
    return false;
}

void WindowWrapper::save() {
    // Only a shown, restored window has a state worth keeping.
    if (!_window || !_window->isVisible()) return;
    const auto restored = _container.read(windowNotifierProvider);
    // Resizes and moves made by the restore itself arrive before the notifier has its value.
    // Saving then could overwrite the stored geometry with a half-restored one.
    if (!restored.isData()) return;
    _container.notifier(windowNotifierProvider)->saveWindowState();
}

QCoro::Task<> WindowWrapper::onCloseRequested() {
    QPointer<WindowWrapper> self(this);
    state::Container& container = _container;
    const auto window = container.notifier(windowNotifierProvider);
    const auto navKey = container.read(ui::rootNavKeyProvider);
    if (!navKey || !navKey->layer) {
        window->hide();
        co_return;
    }
    switch (container.read(Preferences::actionAtClose)) {
        case ActionsAtClosing::exit: {
            auto quitting = window->exit();
            co_await quitting;
            co_return;
        }
        case ActionsAtClosing::hide:
            window->hide();
            co_return;
        case ActionsAtClosing::ask:
            break;
    }
    if (_closingDialogOpen) co_return;
    _closingDialogOpen = true;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    auto asking = dialogs->showWindowClosing();
    const auto choice = co_await asking;
    // The window may have gone while the dialog was open, and then no member may be touched.
    if (!self) co_return;
    _closingDialogOpen = false;
    if (!choice) co_return;
    // Stored before acting on the choice, since exiting ends the application.
    if (choice->remember) container.notifier(Preferences::actionAtClose)->update(choice->action);
    if (choice->action == ActionsAtClosing::exit) {
        auto quitting = window->exit();
        co_await quitting;
    } else {
        window->hide();
    }
}

}  // namespace zarvo
