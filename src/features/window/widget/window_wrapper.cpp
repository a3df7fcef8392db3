#include "features/window/widget/window_wrapper.h"

#include "core/preferences/preferences.h"
#include "features/window/notifier/window_notifier.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/overlay_layer.h"
#include "utils/detached_task.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace zarvo {

// ---- QtWindowManager ----------------------------------------------------------------------------

void QtWindowManager::prepare(const WindowShowOptions& options) {
    if (!_window) return;
    _window->setMinimumSize(options.minimumSize.toSize());
    _window->resize(options.size.toSize());
    if (!options.centred) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), options.size.toSize());
    frame.moveCenter(screen->availableGeometry().center());
    _window->move(frame.topLeft());
}

void QtWindowManager::show() {
    if (!_window) return;
    if (_window->isMinimized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
}

void QtWindowManager::showMinimized() {
    if (_window) _window->showMinimized();
}

void QtWindowManager::focus() {
    if (!_window) return;
    _window->raise();
    _window->activateWindow();
}

void QtWindowManager::hide() {
    if (_window) _window->hide();
}

bool QtWindowManager::isVisible() const { return _window && _window->isVisible() && !_window->isMinimized(); }

bool QtWindowManager::isMaximized() const { return _window && _window->isMaximized(); }

void QtWindowManager::maximize() {
    if (_window) _window->setWindowState(_window->windowState() | Qt::WindowMaximized);
}

void QtWindowManager::move(QPointF position) {
    if (_window) _window->move(position.toPoint());
}

QSizeF QtWindowManager::size() const { return _window ? QSizeF(_window->size()) : QSizeF(); }

QPointF QtWindowManager::position() const { return _window ? QPointF(_window->pos()) : QPointF(); }

std::vector<DisplayArea> QtWindowManager::displays() const {
    std::vector<DisplayArea> out;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.isEmpty())
            out.push_back({});
        else
            out.push_back({QPointF(area.topLeft()), QSizeF(area.size())});
    }
    return out;
}

bool QtWindowManager::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtWindowManager::destroy() {
    if (_beforeDestroy) _beforeDestroy();
    if (_window) {
        _window->hide();
        _window->deleteLater();
    }
    QCoreApplication::quit();
}

// ---- WindowWrapper ------------------------------------------------------------------------------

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
    if (!self) co_return;
    _closingDialogOpen = false;
    if (!choice) co_return;
    if (choice->remember) container.notifier(Preferences::actionAtClose)->update(choice->action);
    if (choice->action == ActionsAtClosing::exit) {
        auto quitting = window->exit();
        co_await quitting;
    } else {
        window->hide();
    }
}

}  // namespace zarvo
