/*
 * Binds key combinations on the window to the wrapper's methods. Each shortcut calls one method,
 * and the methods pass the work on to the window notifier or the app's sheets, found through the
 * container.
 */
#include "features/shortcut/widget/shortcut_wrapper.h"

#include "core/dialog/app_sheets.h"
#include "features/window/notifier/window_notifier.h"
#include "ui/overlay/overlay_layer.h"
#include "utils/detached_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>

namespace zarvo {

// The window is the parent of both the wrapper and its shortcuts, so they are destroyed with it.
// The container is held by reference and must outlive them.
ShortcutWrapper::ShortcutWrapper(state::Container& container, QWidget* window) : QObject(window), _container(container) {
    const auto bind = [this, window](QKeyCombination keys, const char* name, void (ShortcutWrapper::*action)()) {
        auto* shortcut = new QShortcut(QKeySequence(keys), window);
        shortcut->setObjectName(QString::fromLatin1(name));
        // With this context a shortcut fires only while its window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Qt::ControlModifier is the Ctrl key on Linux (and Command on macOS).
    bind(Qt::ControlModifier | Qt::Key_W, "closeWindow", &ShortcutWrapper::closeWindow);
    bind(Qt::ControlModifier | Qt::Key_Comma, "openSettings", &ShortcutWrapper::openSettings);
    bind(Qt::ControlModifier | Qt::Key_V, "paste", &ShortcutWrapper::paste);
}

void ShortcutWrapper::closeWindow() { _container.notifier(windowNotifierProvider)->hide(); }

// The sheet needs the overlay layer, so the paste is dropped while the key or its layer is
// missing. The clipboard text is passed on unchecked, even when it is empty.
void ShortcutWrapper::paste() {
    const auto navKey = _container.read(ui::rootNavKeyProvider);
    if (!navKey || !navKey->layer) return;
    const QString text = QGuiApplication::clipboard()->text();
    startDetached(_container.read(appSheetsProvider)->showAddProfile(text));
}

}  // namespace zarvo
