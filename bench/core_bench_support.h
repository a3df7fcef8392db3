#pragma once

// What the benchmarks over the stand-in core share: a core service on a free loopback port with
// folders and preferences of its own in the app's own container (every override the start-up
// binds, the edition's included), the core's test control, and a wait that runs the event loop.

#include "bench_support.h"
#include "bootstrap.h"
#include "core/directories/app_directories.h"
#include "core/model/environment.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLibrary>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::bench {

// Runs a task on the event loop and yields its outcome (false when it does not end in time).
inline bool runTask(QCoro::Task<bool> task, int timeoutMs = 120'000) {
    std::optional<bool> out;
    [](QCoro::Task<bool> t, std::optional<bool>* into) -> QCoro::Task<> { *into = co_await t; }(std::move(task), &out);
    spinUntil([&] { return out.has_value(); }, timeoutMs);
    return out.value_or(false);
}

// A core service over a stand-in core of its own, set up when made (`ok` says whether it worked).
struct CoreBench {
    explicit CoreBench(std::vector<state::Override> extra = {}) {
        port = freeLoopbackPort();

        const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrik-core.so");
        control = reinterpret_cast<Control>(QLibrary::resolve(library, "tavrik_core_test_control"));
        store = *PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
        TavrikCoreService::Options options;
        options.coreInterface.port = port;
        options.coreInterface.libraryPath = library;
        std::vector<state::Override> overrides{
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(dir.path())),
            sharedPreferencesProvider.overrideWithValue(store),
            environmentProvider.overrideWithValue(Environment::prod),
            tavrikCoreServiceOptionsProvider.overrideWithValue(options),
            // No edition service (nothing is asked outside the machine) and no other VPN.
            tolvaneEndpointsProvider.overrideWithValue(TolvaneEndpoints{}),
            interfaceSourceProvider.overrideWithValue([] { return QList<NetworkInterfaceEntry>{}; }),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<state::Container>(appOverrides(overrides), &scheduler);
        spinUntil([&] { return !container->read(appDirectoriesProvider).isLoading(); });
        service = container->read(tavrikCoreServiceProvider);
        ok = control && runTask([](std::shared_ptr<TavrikCoreService> s) -> QCoro::Task<bool> {
                 auto settingUp = s->setup();
                 co_return (co_await settingUp).has_value();
             }(service));
    }

    // Sends a test command (a JSON object's text) to this core.
    void command(const std::string& json) const {
        const std::string address = "127.0.0.1:" + std::to_string(port);
        control(address.c_str(), json.c_str());
    }

    using Control = char* (*)(const char*, const char*);
    QTemporaryDir dir;
    quint16 port = 0;
    Control control = nullptr;
    std::shared_ptr<PreferencesStore> store;
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    std::shared_ptr<TavrikCoreService> service;
    bool ok = false;
};

// The configuration of `count` proxies ("server-0", "server-1", ...; addresses in 10.0.0.0/8, so
// the stand-in core simulates their delays).
inline QString largeProfileText(int count) {
    nlohmann::json outbounds = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        outbounds.push_back({{"type", "vless"},
                             {"tag", "server-" + std::to_string(i)},
                             {"server", "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                                            std::to_string(i % 256)},
                             {"server_port", 443},
                             {"uuid", "4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e"}});
    }
    return QString::fromStdString(nlohmann::json{{"outbounds", outbounds}}.dump());
}

// Writes `largeProfileText(count)` into `dir`; yields its path.
inline QString writeLargeProfile(const QTemporaryDir& dir, int count) {
    const QString path = dir.filePath(QStringLiteral("large.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(largeProfileText(count).toUtf8());
    return path;
}

// The main of a benchmark program over the stand-in core: an application object, then every
// registered benchmark.
inline int runBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zarvo::bench
