#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/system_tray/model/tray_view.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zarvo {

// The tray's picture, tooltip, badge and menu, rebuilt from the connection status, the active
// outbound's delay, the service mode and the texts. The tray widget shows the state and hands
// clicks back: the icon to `onIconActivated`, menu items to `onMenuItemClicked`.
class SystemTrayNotifier final : public state::Notifier<TrayView>, private log::AppLogger<SystemTrayNotifier> {
public:
    TrayView build(state::Ref& ref) override;

    // A left click on the icon: show or hide the window.
    void onIconActivated();
    // By key: "connection" toggles the connection, "quit" quits, a service mode's name stores it.
    QCoro::Task<> onMenuItemClicked(QString key);
};

// Kept alive; the app view observes it for the whole run.
extern const state::NotifierProvider<SystemTrayNotifier> systemTrayNotifierProvider;

// Whether the system shows a dark appearance at the moment of asking; tests fix it.
extern const state::Provider<std::function<bool()>> darkAppearanceProvider;

}  // namespace zarvo
