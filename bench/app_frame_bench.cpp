// The app frame at work: switching branches and pushing and popping pages, with animations on,
// and the window resized on the home page. Prints the longest time the event loop was held by one
// operation and its frame.

#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/theme/app_theme.h"
#include "features/app/widget/app_view.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/tolvane/widget/edition_places.h"
#include "features/home/overview/home_page.h"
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

// The shown window on the home page resized in 20 steps of one frame each, as a user drags its
// edge, then left until the page is settled (its map rendered for the last size); the next
// iteration drags back. Reports the longest event-loop stall and the process's memory.
void BM_ResizeHomeWindow(benchmark::State& state) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    (void)store->set(QStringLiteral("intro_completed"), true);
    state::Container container({sharedPreferencesProvider.overrideWithValue(store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path()))});
    test::waitUntil([&] { return container.read(translationsProvider).hasValue(); });
    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    const QSize small(868, 668);
    app.resize(small);
    app.show();
    test::waitUntil([&] { return app.router()->location() == u"/home" && app.findChild<HomePage*>() != nullptr; });
    auto* page = app.findChild<HomePage*>();
    bench::PaintCounter painted;
    page->installEventFilter(&painted);
    if (!bench::spinUntilSettled(painted, [&] { return page->mapReady(); })) {
        state.SkipWithError("the home page never settled");
        return;
    }

    constexpr int kSteps = 20;
    const QSize step(20, 8);
    bench::StallMeter meter;
    double longest = 0;
    bool growing = true;
    for (auto _ : state) {
        meter.start();
        for (int i = 1; i <= kSteps; ++i) {
            app.resize(growing ? small + step * i : small + step * (kSteps - i));
            QElapsedTimer frame;
            frame.start();
            bench::spinUntil([&] { return frame.elapsed() >= 16; });
        }
        if (!bench::spinUntilSettled(painted, [&] { return page->mapReady(); })) {
            state.SkipWithError("the home page never settled");
            return;
        }
        longest = std::max(longest, meter.longestMs());
        growing = !growing;
    }
    bench::reportPageFigures(state, longest);
}
BENCHMARK(BM_ResizeHomeWindow)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
