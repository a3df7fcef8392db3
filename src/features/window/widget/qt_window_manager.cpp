/*
 * Carries out the window calls on an attached top-level widget. The widget is held through a
 * QPointer, so a window call made before attaching or after the widget's deletion is skipped or
 * answers with an empty value. Geometry comes in as floating point and is rounded to whole pixels,
 * while displays and tray availability are asked of the desktop.
 */
#include "features/window/widget/qt_window_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace zarvo {

void QtWindowManager::prepare(const WindowShowOptions& options) {
    if (!_window) return;
    _window->setMinimumSize(options.minimumSize.toSize());
    _window->resize(options.size.toSize());
    if (!options.centred) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), options.size.toSize());
    // An 800x600 window in a 1920x1040 area at the origin gets its top left corner at 560, 220.
    frame.moveCenter(screen->availableGeometry().center());
    _window->move(frame.topLeft());
}

void QtWindowManager::show() {
    if (!_window) return;
    // Clears just the minimized bit, so a window that was maximized before comes back maximized.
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

// Qt calls a minimized widget visible; here it counts as not visible, so toggling brings it back.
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
        // Deletion waits for the event loop, so a handler of this window that led here can still
        // return.
        _window->deleteLater();
    }
    QCoreApplication::quit();
}

}  // namespace zarvo
