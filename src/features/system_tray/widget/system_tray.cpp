#include "features/system_tray/widget/system_tray.h"

#include "core/state/view_subscription.h"
#include "features/system_tray/notifier/system_tray_notifier.h"
#include "features/window/notifier/window_notifier.h"
#include "utils/detached_task.h"

#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QTimer>

namespace zarvo {

SystemTray::SystemTray(state::Container& container, QObject* parent) : QObject(parent), _container(container) {
    _icon = new QSystemTrayIcon(this);
    _icon->setObjectName(QStringLiteral("systemTray"));
    _menu = new QMenu();
    _menu->setObjectName(QStringLiteral("trayMenu"));
    _icon->setContextMenu(_menu);
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) _container.notifier(systemTrayNotifierProvider)->onIconActivated();
    });
    state::observe(this, container, systemTrayNotifierProvider, [this](const auto&, const TrayView& view) { apply(view); });
    checkTray();
    auto* watch = new QTimer(this);
    watch->setTimerType(Qt::VeryCoarseTimer);
    connect(watch, &QTimer::timeout, this, &SystemTray::checkTray);
    watch->start(kTrayCheck);
}

SystemTray::~SystemTray() { delete _menu; }

void SystemTray::remove() {
    _removed = true;
    _icon->hide();
}

void SystemTray::checkTray() {
    if (_removed) return;
    const auto window = _container.read(windowManagerProvider);
    const bool available = window ? window->trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (_docked == available) return;
    const bool first = !_docked.has_value();
    _docked = available;
    // Qt docks an icon only when it is shown while a tray is there: shown again on a new tray.
    _icon->hide();
    if (available) _icon->show();
    if (!window) return;
    if (first)
        window->setTrayIconShown(available);
    else
        _container.notifier(windowNotifierProvider)->trayIconChanged(available);
}

void SystemTray::apply(const TrayView& view) {
    const QString path = QStringLiteral(":/assets/") + view.icon;
    if (path != _iconPath) {
        _iconPath = path;
        _icon->setIcon(QIcon(path));
    }
    _icon->setToolTip(view.tooltip);
    if (const auto window = _container.read(windowManagerProvider)) window->setBadge(view.badge);
    // clear() deletes the menu's own actions but not the submenus made by addMenu: drop them too.
    _menu->clear();
    qDeleteAll(_menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    fill(_menu, view.menu);
}

void SystemTray::fill(QMenu* menu, const std::vector<TrayMenuItem>& items) {
    for (const auto& item : items) {
        switch (item.kind) {
            case TrayMenuItem::Kind::separator: menu->addSeparator(); break;
            case TrayMenuItem::Kind::submenu: {
                QMenu* sub = menu->addMenu(item.label);
                if (!item.icon.isEmpty()) sub->setIcon(QIcon(QStringLiteral(":/assets/") + item.icon));
                sub->setEnabled(!item.disabled);
                auto* group = new QActionGroup(sub);
                group->setExclusive(true);
                fill(sub, item.submenu);
                for (QAction* action : sub->actions()) group->addAction(action);
                break;
            }
            case TrayMenuItem::Kind::item:
            case TrayMenuItem::Kind::check: {
                QAction* action = menu->addAction(item.label);
                action->setObjectName(item.key);
                action->setEnabled(!item.disabled);
                if (item.kind == TrayMenuItem::Kind::check) {
                    action->setCheckable(true);
                    action->setChecked(item.checked);
                }
                const QString key = item.key;
                // Handled on the next turn: the item's handling rebuilds the menu, which must not
                // delete the action while it is still emitting.
                connect(
                    action, &QAction::triggered, this,
                    [this, key] {
                        auto clicked = _container.notifier(systemTrayNotifierProvider)->onMenuItemClicked(key);
                        startDetached(std::move(clicked));
                    },
                    Qt::QueuedConnection);
                break;
            }
        }
    }
}

}  // namespace zarvo
