// A press of the connect button until the connection reads `Connected`, through the whole chain:
// the connection state machine, the repository (the option document with its consents, the
// start), the core service and the stand-in core (loaded in-process, on a free loopback port),
// and back through the core's status stream. Each iteration disconnects again untimed. Prints
// the median and the worst time.
//
// BM_ConnectedAtRest: a profile of 10,000 outbounds added through the repository, the app's
// window shown on its home page, connected, and left alone (2 minutes by default;
// ZARVO_REST_SECONDS changes it): the resident memory of the whole process at the end (goal: at
// most 80 MB), the longest stall of the event loop while at rest, and the widgets' paints per
// second at rest (the delay pill's placeholder shimmers on: its own paints only).
//
// The app's own container, with the overrides its start-up binds; no display is needed.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "bench_support.h"
#include "core_bench_support.h"
#include "core/dialog/dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/app/widget/app_view.h"
#include "bootstrap.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zarvo;

bool spinUntil(const std::function<bool()>& done) { return bench::spinUntil(done, 20'000, 1); }

// No dialog opens: the options chain no consent-needing layer.
class NoDialogs final : public DialogService {
public:
    QCoro::Task<> showCustomAlertFromErr(ErrorPair) override { co_return; }
    QCoro::Task<bool> showConfirmation(QString, QString, std::optional<QString>) override { co_return false; }
    QCoro::Task<> showOk(QString, QString) override { co_return; }
    QCoro::Task<> showNoActiveProfile() override { co_return; }
    QCoro::Task<bool> showExperimentalFeatureNotice() override { co_return false; }
    QCoro::Task<bool> showWarpLicense() override { co_return false; }
    QCoro::Task<bool> showPsiphonLicense() override { co_return false; }
    QCoro::Task<bool> showFreeProfileConsent(QString, QString) override { co_return false; }
};

template <class T>
std::optional<T> wait(QCoro::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await std::move(t);
    }(std::move(task), out);
    spinUntil([&] { return out->has_value(); });
    return *out;
}

struct Harness {
    explicit Harness(QString profile = QStringLiteral("trojan://secret@bench.example.net:443#Bench")) {
        TavrikCoreService::Options options;
        options.coreInterface.port = bench::freeLoopbackPort();
        options.coreInterface.libraryPath = QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrik-core.so");
        store = *PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
        // The app's own container: the overrides the start-up binds (the edition's included),
        // with this benchmark's folders, core, no dialog, no edition service and no other VPN.
        container = std::make_unique<state::Container>(
            appOverrides({
                platformFoldersProvider.overrideWithValue(PlatformFolders::under(dir.path())),
                sharedPreferencesProvider.overrideWithValue(store),
                tavrikCoreServiceOptionsProvider.overrideWithValue(options),
                dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(std::make_shared<NoDialogs>())),
                tolvaneEndpointsProvider.overrideWithValue(TolvaneEndpoints{}),
                interfaceSourceProvider.overrideWithValue([] { return QList<NetworkInterfaceEntry>{}; }),
            }),
            &scheduler);
        spinUntil([&] { return !container->read(appDirectoriesProvider).isLoading(); });
        const auto setUp = wait(container->read(tavrikCoreServiceProvider)->init());
        const auto repository = wait(state::future(*container, profileRepositoryProvider));
        if (!setUp || !*setUp || !repository) return;
        const auto added = wait((*repository)->addLocal(profile));
        keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
        // As the app's start-up does: the active outbound follows the core from now on.
        keepProxy = container->listen(activeProxyNotifierProvider, [](const auto&, const auto&) {});
        ok = added && added->has_value() && is<ConnectionStatus::Disconnected>();
    }

    template <class S>
    bool is() {
        const auto current = container->read(connectionNotifierProvider);
        return current.isData() && current.valueOrNull()->is<S>();
    }
    bool toggleUntil(bool connected) {
        press();
        return connected ? spinUntil([&] { return is<ConnectionStatus::Connected>(); })
                         : spinUntil([&] { return is<ConnectionStatus::Disconnected>(); });
    }
    void press() { wait(toggled()); }
    QCoro::Task<bool> toggled() {
        auto toggling = container->notifier(connectionNotifierProvider)->toggleConnection();
        co_await toggling;
        co_return true;
    }

    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store;
    state::QtScheduler scheduler;
    std::unique_ptr<state::Container> container;
    state::Subscription keep;
    state::Subscription keepProxy;
    bool ok = false;
};

void BM_ConnectToConnected(benchmark::State& state) {
    Harness h;
    if (!h.ok) {
        state.SkipWithError("the stand-in core or the profile could not be set up");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!h.toggleUntil(true)) {
            state.SkipWithError("the connection did not reach Connected");
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!h.toggleUntil(false)) {
            state.SkipWithError("the connection did not come down");
            return;
        }
        state.ResumeTiming();
    }
    bench::reportTimes(state, std::move(ms), "connect to Connected", "presses");
}
BENCHMARK(BM_ConnectToConnected)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectedAtRest(benchmark::State& state) {
    const char* seconds = std::getenv("ZARVO_REST_SECONDS");
    const int restMs = (seconds && *seconds ? std::atoi(seconds) : 120) * 1000;
    double longestStall = 0, connectedMb = 0;
    for (auto _ : state) {
        Harness h(bench::largeProfileText(10'000));
        if (!h.ok) {
            state.SkipWithError("the stand-in core or the profile could not be set up");
            return;
        }
        // The window as the user has it: past the intro, on the home page. The core is set up.
        (void)h.store->set(QStringLiteral("intro_completed"), true);
        App::Options options;
        options.onResumed = [](state::Container&) {};
        App window(*h.container, options);
        window.resize(868, 668);
        window.show();
        QCoreApplication::processEvents();
        if (!h.toggleUntil(true)) {
            state.SkipWithError("the connection did not reach Connected");
            return;
        }
        // What follows the press (the connected frame, the first reads of the core's streams)
        // is not rest. The delay pill's placeholder shimmers on while the core has no delay for
        // the active outbound, so the window never goes quite without paints.
        {
            QEventLoop settling;
            QTimer::singleShot(2000, &settling, &QEventLoop::quit);
            settling.exec();
        }
        connectedMb = bench::residentMiB();
        // Every widget's paints at rest: the placeholder's own and those of the widgets behind it.
        bench::PaintCounter painted;
        for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(&painted);
        window.installEventFilter(&painted);
        bench::StallMeter stalls;
        stalls.start();
        // At rest as in the app: the event loop waits for what comes.
        QEventLoop rest;
        QTimer::singleShot(restMs, &rest, &QEventLoop::quit);
        rest.exec();
        longestStall = stalls.longestMs();
        bench::reportPageFigures(state, longestStall);
        state.counters["connected_rss_mb"] = connectedMb;
        state.counters["widget_paints_per_s"] = double(painted.paints) * 1000.0 / restMs;
    }
}
BENCHMARK(BM_ConnectedAtRest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // No display needed: the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
