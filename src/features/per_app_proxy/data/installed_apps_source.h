#pragma once

#include "core/state/providers.h"
#include "features/per_app_proxy/model/app_package_info.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace zarvo {

// The applications installed on the machine, as the per-app lists know them.
class InstalledAppsSource {
public:
    virtual ~InstalledAppsSource() = default;
    // The installed applications, system applications only when asked. May fail (thrown).
    virtual QCoro::Task<std::vector<AppPackageInfo>> installedApps(bool includeSystemApps) = 0;
};

// Desktop systems do not route per application: the list is always empty.
class DesktopInstalledApps final : public InstalledAppsSource {
public:
    QCoro::Task<std::vector<AppPackageInfo>> installedApps(bool includeSystemApps) override;
};

// `DesktopInstalledApps` unless overridden (tests and pictures give applications of their own).
extern const state::Provider<std::shared_ptr<InstalledAppsSource>> installedAppsSourceProvider;

}  // namespace zarvo
