// The app frame at work: switching branches and pushing and popping pages, with animations on.
// Prints the longest time the event loop was held by one operation and its frame.

#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/theme/app_theme.h"
#include "features/app/widget/app_view.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/tolvane/widget/edition_places.h"
#include "support/test_env.h"
#include "ui/router/router.h"

#include <QApplication>
#include <QElapsedTimer>

#include "bench_support.h"

#include <benchmark/benchmark.h>

using namespace zarvo;

namespace {

// Mounting the app view in a loaded container up to its first frame after the size class is
// known, next to a bare widget shown the same way.
void BM_MountAppView(benchmark::State& state) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    (void)store->set(QStringLiteral("intro_completed"), true);
    double app = 0, plain = 0, longest = 0;
    for (auto _ : state) {
        state::Container container({sharedPreferencesProvider.overrideWithValue(store),
                                    platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                    appSheetsOverride(), editionPlacesOverride()});
        test::waitUntil([&] { return container.read(translationsProvider).hasValue(); });
        QElapsedTimer t;
        t.start();
        {
            QWidget bare;
            bare.resize(868, 668);
            bare.show();
            QCoreApplication::processEvents();
        }
        plain += t.nsecsElapsed() / 1e6;
        t.restart();
        App::Options options;
        options.onResumed = [](state::Container&) {};
        App view(container, options);
        view.show();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        app += ms;
        longest = std::max(longest, ms);
    }
    const double n = double(state.iterations());
    state.counters["app_view_ms"] = app / n;
    state.counters["bare_widget_ms"] = plain / n;
    state.counters["app_view_cost_ms"] = (app - plain) / n;
    state.counters["longest_mount_ms"] = longest;
}
BENCHMARK(BM_MountAppView)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BranchSwitchAndPush(benchmark::State& state) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    (void)store->set(QStringLiteral("intro_completed"), true);
    state::Container container({sharedPreferencesProvider.overrideWithValue(store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                appSheetsOverride(), editionPlacesOverride()});
    test::waitUntil([&] { return container.read(translationsProvider).hasValue(); });
    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    app.resize(1100, 760);
    app.show();
    test::waitUntil([&] { return app.router()->location() == u"/home" && app.router()->frame() != nullptr; });
    test::drainEvents();

    const QStringList steps{"/settings", "/settings/routing-options", "/settings/routing-options/rule/3", "/home",
                            "/settings/routing-options/rule/3", "/settings", "/logs", "/about", "/home/proxies", "/home"};
    double longest = 0, total = 0;
    int operations = 0;
    for (auto _ : state) {
        for (const QString& location : steps) {
            QElapsedTimer t;
            t.start();
            app.router()->go(location);
            app.repaint();  // the frame this operation causes
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            longest = std::max(longest, ms);
            total += ms;
            ++operations;
        }
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["mean_operation_ms"] = operations ? total / operations : 0;
}
BENCHMARK(BM_BranchSwitchAndPush)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
