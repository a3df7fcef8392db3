#pragma once

#include "core/state/container.h"
#include "features/system_tray/model/tray_view.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;

namespace zarvo {

// The tray icon of the app (QSystemTrayIcon): shows the state of `SystemTrayNotifier`, toggles the
// window on a left click and opens its menu on the context click. Shown only where the desktop
// has a tray.
class SystemTray final : public QObject {
    Q_OBJECT
public:
    SystemTray(state::Container& container, QObject* parent = nullptr);
    ~SystemTray() override;

    QSystemTrayIcon* icon() const { return _icon; }
    QMenu* menu() const { return _menu; }
    // Removes the icon from the tray (quitting).
    void remove();

private:
    void apply(const TrayView& view);
    void fill(QMenu* menu, const std::vector<TrayMenuItem>& items);

    state::Container& _container;
    QSystemTrayIcon* _icon = nullptr;
    QMenu* _menu = nullptr;
    QString _iconPath;
};

}  // namespace zarvo
