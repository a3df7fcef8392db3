/*
 * Decides the order and choice of applications shown, from their stored flags and a search text,
 * and judges when a changed selection calls for sorting again.
 */
#include "features/per_app_proxy/model/per_app_list_value.h"

#include "features/per_app_proxy/model/pkg_flag.h"

#include <algorithm>
#include <cstdlib>

namespace zarvo {

int appPriority(const PerAppSelections& selections, const QString& packageName) {
    const auto it = selections.constFind(packageName);
    if (it == selections.constEnd()) return 4;
    const qint64 flags = *it;
    // The user's tick is tested first: flags 5 (1 and 4) give 1, flags 4 give 2, and flags 6 (2
    // and 4) give 3.
    if (flags & bitOf(PkgFlag::userSelection)) return 1;
    if ((flags & bitOf(PkgFlag::autoSelection)) && !(flags & bitOf(PkgFlag::forceDeselection))) return 2;
    return 3;
}

std::vector<AppPackageInfo> perAppListValue(const std::vector<AppPackageInfo>& apps, const PerAppSelections& selections,
                                            const QString& search) {
    // Trimming only decides whether the text is blank; otherwise its outer spaces stay part of the
    // search.
    const QString needle = search.trimmed().isEmpty() ? QString() : search.toLower();
    if (!needle.isEmpty()) {
        std::vector<AppPackageInfo> found;
        for (const auto& app : apps)
            if (app.name.toLower().contains(needle)) found.push_back(app);
        return found;
    }
    // Sorting moves small pairs that point into `apps`, so each application is copied once, into
    // the result.
    std::vector<std::pair<int, const AppPackageInfo*>> ranked;
    ranked.reserve(apps.size());
    for (const auto& app : apps) ranked.emplace_back(appPriority(selections, app.packageName), &app);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AppPackageInfo> out;
    out.reserve(apps.size());
    for (const auto& [priority, app] : ranked) out.push_back(*app);
    return out;
}

bool isBulkChange(const PerAppSelections& previous, const PerAppSelections& next) {
    // Going from 5 entries to 7 is bulk, 5 to 6 is not, and 2 to 0 is not. Swapped entries at
    // equal size go unnoticed.
    return !next.isEmpty() && std::abs(next.size() - previous.size()) > 1;
}

}  // namespace zarvo
