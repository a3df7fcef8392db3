#pragma once

#include "core/state/container.h"
#include "features/system_tray/model/tray_view.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <chrono>
#include <optional>

class QMenu;

namespace zarvo {

// The tray icon of the app (QSystemTrayIcon): shows the state of `SystemTrayNotifier`, toggles the
// window on a left click and opens its menu on the context click. It docks whenever the desktop
// has a tray, one that appears later included (a panel started after the app), and tells the
// window when it docks or goes away. Qt announces no tray coming or going, so the tray is looked
// for again every few seconds (a cheap check).
class SystemTray final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTrayCheck{5};

    SystemTray(state::Container& container, QObject* parent = nullptr);
    ~SystemTray() override;

    QSystemTrayIcon* icon() const { return _icon; }
    QMenu* menu() const { return _menu; }
    // Whether the icon is docked in a tray.
    bool docked() const { return _docked.value_or(false); }
    // Removes the icon from the tray for good (quitting).
    void remove();
    // Docks or removes the icon as the tray came or went since the last check.
    void checkTray();

private:
    // Shows `view`: an unchanged view changes nothing, and a menu of the same items (by key and
    // kind) has its actions updated in place, so a menu the user holds open stays open.
    void apply(const TrayView& view);
    void fill(QMenu* menu, const std::vector<TrayMenuItem>& items);
    void update(QMenu* menu, const std::vector<TrayMenuItem>& shown, const std::vector<TrayMenuItem>& items);

    state::Container& _container;
    QSystemTrayIcon* _icon = nullptr;
    QMenu* _menu = nullptr;
    QString _iconPath;
    std::optional<TrayView> _shown;
    std::optional<bool> _docked;
    bool _removed = false;
};

}  // namespace zarvo
