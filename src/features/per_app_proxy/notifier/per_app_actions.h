#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/state/container.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace zarvo {

// Starts a per-app operation the user asked for. A failure that reaches it (a write the database
// refused) is logged and shown as an error notice. With `showProgress` it runs through
// `AppProxyLoading`, so the page and the sheet show it running.
void runPerAppAction(state::Container& container, QCoro::Task<bool> work, bool showProgress = true);
void runPerAppAction(state::Container& container, QCoro::Task<> work, bool showProgress = true);

// Fetches the automatic list of `mode` again (none: the list of the stored per-app mode), as an
// action with progress, when it is due; nothing otherwise.
void refreshAutoSelectionWhenDue(state::Container& container, std::optional<AppProxyMode> mode = std::nullopt);

}  // namespace zarvo
