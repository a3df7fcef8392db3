/*
 * Draws a TrayView as a system tray icon with a context menu and sends clicks back to the
 * notifier. Control comes in two ways: an observed view goes through `apply`, and a timer runs
 * `checkTray`, which docks or hides the icon. They share the icon but keep separate memories,
 * `_shown` for the last view and `_docked` for the last answer about the tray, and each compares
 * with its own before acting. In `apply`, `sameShape` decides whether `update` may edit the
 * existing actions or `fill` has to build new ones.
 */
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

// The icon and the menu are made before the view is observed, because `apply` uses both without
// checking them.
SystemTray::SystemTray(state::Container& container, QObject* parent) : QObject(parent), _container(container) {
    _icon = new QSystemTrayIcon(this);
    _icon->setObjectName(QStringLiteral("systemTray"));
    // No parent can be given: a QMenu takes only a widget as parent, and this object is none. The
    // destructor deletes it instead, as setContextMenu does not take ownership.
    _menu = new QMenu();
    _menu->setObjectName(QStringLiteral("trayMenu"));
    _icon->setContextMenu(_menu);
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) _container.notifier(systemTrayNotifierProvider)->onIconActivated();
    });
    state::observe(this, container, systemTrayNotifierProvider, [this](const auto&, const TrayView& view) { apply(view); });
    // Checked once right away, otherwise the icon would wait for the first tick of the timer.
    checkTray();
    auto* watch = new QTimer(this);
    watch->setTimerType(Qt::VeryCoarseTimer);
    connect(watch, &QTimer::timeout, this, &SystemTray::checkTray);
    watch->start(kTrayCheck);
}

SystemTray::~SystemTray() { delete _menu; }

void SystemTray::remove() {
    // The timer keeps running after this, so the flag is what stops a later check from showing the
    // icon again on a new tray.
    _removed = true;
    _icon->hide();
}

void SystemTray::checkTray() {
    if (_removed) return;
    const auto window = _container.read(windowManagerProvider);
    const bool available = window ? window->trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    // An empty `_docked` equals neither true nor false, so the first check goes on even without a
    // tray: empty against false passes and the window is told false, then false against false
    // returns here.
    if (_docked == available) return;
    const bool first = !_docked.has_value();
    // Stored before the window is told, so that `docked()` already gives the new answer to
    // whatever that call sets off.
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

namespace {

// Whether two menus hold the same items by key and kind, submenus included.
bool sameShape(const std::vector<TrayMenuItem>& a, const std::vector<TrayMenuItem>& b) {
    // Equal sizes make `b[i]` below valid. Labels, icons, checks and the disabled flag are not
    // compared, since `update` can change those on a live action.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].kind != b[i].kind || !sameShape(a[i].submenu, b[i].submenu)) return false;
    return true;
}

// An empty path gives a null icon, which lets `update` take an icon away from an action.
QIcon assetIcon(const QString& path) { return path.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/assets/") + path); }

}  // namespace

void SystemTray::apply(const TrayView& view) {
    if (_shown == view) return;
    const QString path = QStringLiteral(":/assets/") + view.icon;
    if (path != _iconPath) {
        _iconPath = path;
        _icon->setIcon(QIcon(path));
    }
    if (!_shown || _shown->tooltip != view.tooltip) _icon->setToolTip(view.tooltip);
    if (!_shown || _shown->badge != view.badge)
        if (const auto window = _container.read(windowManagerProvider)) window->setBadge(view.badge);
    // `update` pairs actions and items by position alone, so it may run only when the shapes
    // match.
    if (_shown && sameShape(_shown->menu, view.menu)) {
        update(_menu, _shown->menu, view.menu);
    } else {
        // clear() deletes the menu's own actions but not the submenus made by addMenu: drop them too.
        _menu->clear();
        // Direct children are enough, as a nested submenu belongs to its parent menu and is
        // deleted with it.
        qDeleteAll(_menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
        fill(_menu, view.menu);
    }
    // Stored last: the comparisons above need the previous view.
    _shown = view;
}

// `fill` adds one action per item, separators included, so action i belongs to item i. `shown` is
// indexed without a check of its own and must be as long as `items`, which `sameShape` has
// confirmed at every level.
void SystemTray::update(QMenu* menu, const std::vector<TrayMenuItem>& shown, const std::vector<TrayMenuItem>& items) {
    const QList<QAction*> actions = menu->actions();
    for (std::size_t i = 0; i < items.size() && i < std::size_t(actions.size()); ++i) {
        const TrayMenuItem& was = shown[i];
        const TrayMenuItem& item = items[i];
        QAction* action = actions[qsizetype(i)];
        if (item.kind == TrayMenuItem::Kind::separator || was == item) continue;
        if (was.label != item.label) action->setText(item.label);
        if (was.icon != item.icon) action->setIcon(assetIcon(item.icon));
        if (QMenu* sub = action->menu()) {
            sub->setEnabled(!item.disabled);
            update(sub, was.submenu, item.submenu);
            continue;
        }
        action->setEnabled(!item.disabled);
        // setChecked does not emit `triggered`, so showing a state is not taken for a click.
        if (item.kind == TrayMenuItem::Kind::check) action->setChecked(item.checked);
    }
}

void SystemTray::fill(QMenu* menu, const std::vector<TrayMenuItem>& items) {
    for (const auto& item : items) {
        switch (item.kind) {
            case TrayMenuItem::Kind::separator: menu->addSeparator(); break;
            case TrayMenuItem::Kind::submenu: {
                QMenu* sub = menu->addMenu(item.label);
                if (!item.icon.isEmpty()) sub->setIcon(assetIcon(item.icon));
                sub->setEnabled(!item.disabled);
                auto* group = new QActionGroup(sub);
                group->setExclusive(true);
                fill(sub, item.submenu);
                // Grouped after filling, when the actions exist. The group is a child of the
                // submenu and goes away with it.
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
                // The handler keeps its own copy of the key, because `item` refers into a view
                // that may be gone by the time of the click.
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
