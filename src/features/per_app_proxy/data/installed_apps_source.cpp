/*
 * Answers a request for installed applications with an empty list, whatever the argument, and
 * publishes one lasting instance of that source through a provider.
 */
#include "features/per_app_proxy/data/installed_apps_source.h"

namespace zarvo {

QCoro::Task<std::vector<AppPackageInfo>> DesktopInstalledApps::installedApps(bool) { co_return std::vector<AppPackageInfo>{}; }

const state::Provider<std::shared_ptr<InstalledAppsSource>> installedAppsSourceProvider(
    QStringLiteral("installedAppsSourceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<InstalledAppsSource> { return std::make_shared<DesktopInstalledApps>(); });

}  // namespace zarvo
