#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/model/per_app_proxy_mode.h"
#include "core/state/container.h"
#include "features/per_app_proxy/model/app_package_info.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

// Starts a per-app operation the user asked for. A failure that reaches it (a write the database
// refused) is logged and shown as an error notice. With `showProgress` it runs through
// `AppProxyLoading`, so the page and the sheet show it running.
void runPerAppAction(state::Container& container, QCoro::Task<bool> work, bool showProgress = true);
void runPerAppAction(state::Container& container, QCoro::Task<> work, bool showProgress = true);

// Fetches the automatic list of `mode` again (none: the list of the stored per-app mode), as an
// action with progress, when it is due; nothing otherwise.
void refreshAutoSelectionWhenDue(state::Container& container, std::optional<AppProxyMode> mode = std::nullopt);

// The per-app mode the user chose (the current one too): when the automatic selection is on, the
// automatic ticks of `current` (the list of the mode until now) are cleared first; then, when `off`
// was chosen, `close` (the page leaves); then the choice is stored.
QCoro::Task<> changePerAppMode(state::Container& container, std::optional<AppProxyMode> current, PerAppProxyMode chosen,
                               std::function<void()> close);

// Lists the installed applications with the system ones and without them, and hands each list to
// `done` (with whether it holds the system ones) as its listing completes, while `receiver` lives.
// A listing that fails hands nothing: that list stays loading, as the selections' own listing
// reports the failure.
void listInstalledApps(state::Container& container, QPointer<QObject> receiver,
                       std::function<void(bool includeSystem, std::vector<AppPackageInfo> apps)> done);

}  // namespace zarvo
