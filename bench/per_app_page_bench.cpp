// The per-app page with 10,000 installed applications over a real database. Prints:
// - the time from opening the page to its first painted list;
// - the longest stall of a tap on a tile (one stored row changes, the list keeps its order);
// - the longest stall of a new automatic list of 3,000 packages (a bulk change: the list sorts
//   again).
// Each stall is measured from the action to the settled frame. Reports `longest_stall_ms` (the
// worst of the tap and the bulk change) and `process_rss_mb`. Goal: no stall over 16 ms.

#include "bench_support.h"
#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/overview/per_app_proxy_page.h"
#include "features/per_app_proxy/widget/app_list_model.h"
#include "features/per_app_proxy/widget/app_list_view.h"
#include "ui/theme/theme.h"

#include <QTemporaryDir>

namespace {

using namespace zarvo;
using bench::PaintCounter;
using bench::spinUntil;
using bench::spinUntilSettled;
using bench::StallMeter;

constexpr int kApps = 10'000;

QString packageOf(int i) { return QStringLiteral("com.example.app%1").arg(i); }

class ManyApps final : public InstalledAppsSource {
public:
    QCoro::Task<std::vector<AppPackageInfo>> installedApps(bool includeSystemApps) override {
        std::vector<AppPackageInfo> apps;
        apps.reserve(kApps);
        for (int i = 0; i < kApps; ++i)
            if (includeSystemApps || i % 10 != 0) apps.push_back({packageOf(i), QStringLiteral("Application %1").arg(i), {}, i % 10 == 0});
        co_return apps;
    }
};

void BM_PerAppPage(benchmark::State& state) {
    QTemporaryDir home;
    auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
    if (!store) {
        state.SkipWithError("no preferences store");
        return;
    }
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                installedAppsSourceProvider.overrideWithValue(std::static_pointer_cast<InstalledAppsSource>(std::make_shared<ManyApps>()))});
    spinUntil([&] { return container.read(appDirectoriesProvider).hasValue() && container.read(translationsProvider).hasValue(); });
    container.notifier(Preferences::perAppProxyMode)->update(PerAppProxyMode::include);
    const auto dao = container.read(appProxyDataSourceProvider);
    for (int i = 0; i < kApps; i += 7) (void)dao->updatePkg(AppProxyMode::include, packageOf(i));

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        PerAppProxyPage page(container, {});
        PaintCounter painted;
        page.listView()->viewport()->installEventFilter(&painted);
        page.resize(1100, 760);
        page.show();
        if (!spinUntil([&] { return page.listModel()->rowCount() == kApps && painted.paints > 0; })) {
            state.SkipWithError("the list did not show");
            return;
        }
        state.counters["first_list_ms"] = clock.nsecsElapsed() / 1e6;

        // The tiles on screen are the first rows: tick those, so each tap repaints one.
        const auto tappedRow = [&](int i) { return page.listModel()->index(i).data(AppListModel::PackageRole).toString(); };
        StallMeter stalls;
        stalls.start();
        for (int i = 1; i < 6; ++i) (void)dao->updatePkg(AppProxyMode::include, tappedRow(i));
        spinUntilSettled(painted, [] { return true; }, 300);
        const double tapStall = stalls.longestMs();

        QSet<QString> automatic;
        for (int i = 0; i < 3'000; ++i) automatic.insert(packageOf(i * 3 + 1));
        // The list sorts again: the automatic ticks come right after the user's.
        const auto automaticFirst = [&] {
            const auto& apps = page.listModel()->apps();
            for (const std::size_t at : {1'500u, 2'000u, 2'500u, 3'000u})
                if (apps.size() <= at || !automatic.contains(apps[at].packageName)) return false;
            return true;
        };
        if (automaticFirst()) {
            state.SkipWithError("the list is in the automatic order before the change");
            return;
        }
        stalls.start();
        auto applying = dao->applyAutoSelection(automatic, AppProxyMode::include);
        const bool sorted = spinUntilSettled(painted, automaticFirst);
        const double bulkStall = stalls.longestMs();
        if (!sorted) {
            state.SkipWithError("the bulk change did not sort the list");
            return;
        }
        state.counters["tap_stall_ms"] = tapStall;
        state.counters["bulk_stall_ms"] = bulkStall;
        bench::reportPageFigures(state, std::max(tapStall, bulkStall));
        std::printf("per-app page with %d applications: a tap's longest stall %.1f ms, a bulk change of 3,000 ticks %.1f ms "
                    "(goal 16 ms); process at %.1f MiB\n",
                    kApps, tapStall, bulkStall, bench::residentMiB());
    }
}
BENCHMARK(BM_PerAppPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ui::Animations::setEnabled(false);
    return bench::runWidgetBenchmarks(argc, argv);
}
