#pragma once

// The machine's installed applications, faked for tests and pictures.

#include "features/per_app_proxy/data/installed_apps_source.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace zarvo::test {

// Installed applications as the test sets them; counts the listings.
class FakeInstalledApps final : public InstalledAppsSource {
public:
    std::vector<AppPackageInfo> apps;
    bool fail = false;
    int listings = 0;

    QCoro::Task<std::vector<AppPackageInfo>> installedApps(bool includeSystemApps) override {
        ++listings;
        if (fail) throw std::runtime_error("the application list is unavailable");
        std::vector<AppPackageInfo> out;
        for (const auto& app : apps)
            if (includeSystemApps || !app.isSystemApp) out.push_back(app);
        co_return out;
    }

    static std::vector<AppPackageInfo> named(const QStringList& packages) {
        std::vector<AppPackageInfo> out;
        for (const QString& p : packages) out.push_back({p, p.section(QLatin1Char('.'), -1), {}, false});
        return out;
    }
};

}  // namespace zarvo::test
