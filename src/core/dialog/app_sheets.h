#pragma once

// The app's bottom sheets that the features open. The foundation declares them; the shell binds
// `appSheetsProvider` to the window's sheets (features/app/widget/bottom_sheets_notifier.h). Every
// operation completes when its sheet closes; unbound, or with no window yet, it completes at once
// and shows nothing.

#include "core/db/app_proxy_mode.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AppSheets {
public:
    virtual ~AppSheets() = default;
    // The add-profile sheet given `url`; a link from outside (`triggeredByDeepLink`) is confirmed
    // by the user first.
    virtual QCoro::Task<> showAddProfile(std::optional<QString> url = std::nullopt, bool triggeredByDeepLink = false) = 0;
    virtual QCoro::Task<> showProfilesOverview() = 0;
    virtual QCoro::Task<> showPredefinedRules() = 0;
    // The automatic selection of the list `mode`.
    virtual QCoro::Task<> showAutoAppsSelection(AppProxyMode mode) = 0;
};

// Opens nothing.
class NoAppSheets final : public AppSheets {
public:
    QCoro::Task<> showAddProfile(std::optional<QString>, bool) override { co_return; }
    QCoro::Task<> showProfilesOverview() override { co_return; }
    QCoro::Task<> showPredefinedRules() override { co_return; }
    QCoro::Task<> showAutoAppsSelection(AppProxyMode) override { co_return; }
};

// Released when no view holds it.
extern const state::Provider<std::shared_ptr<AppSheets>> appSheetsProvider;

// Opens a sheet through `appSheetsProvider` (`open` calls one of its operations) and holds the
// entry until the sheet closes: what the sheet calls back later (an added rule) still reaches the
// container through it. A read alone would let the entry go a turn later.
QCoro::Task<> showAppSheet(state::Container* container, std::function<QCoro::Task<>(AppSheets&)> open);

}  // namespace zarvo
