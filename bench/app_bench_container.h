#pragma once

// The app's own container for a benchmark: the overrides the start-up binds (`appOverrides`: the
// production environment, the window manager, the edition's guard and places, the notice widgets,
// the sheets and the profiles' reconnector) over folders and preferences of the benchmark's own,
// with the stand-in core on a free loopback port, English texts, the light theme and the
// introduction done; time runs on the app's own scheduler. The allocator's thresholds are fixed as
// the start-up fixes them.

#include "bench_support.h"
#include "bootstrap.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/theme/app_theme.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "utils/heap_thresholds.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarvo::bench {

struct AppBenchContainer {
    // `given` comes before the app's own overrides, as a test's or benchmark's do at start-up.
    explicit AppBenchContainer(std::vector<state::Override> given = {}) {
        // As the start-up does first thing.
        fixHeapThresholds();
        port = freeLoopbackPort();
        const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrik-core.so");
        control = reinterpret_cast<Control>(QLibrary::resolve(library, "tavrik_core_test_control"));
        auto opened = PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
        if (!opened) throw std::runtime_error("the preferences do not open");
        store = *opened;
        (void)store->set(QStringLiteral("intro_completed"), true);
        (void)store->set(LocalePreferences::kKey, QStringLiteral("en"));
        (void)store->set(ThemePreferences::kKey, QStringLiteral("light"));
        TavrikCoreService::Options options;
        options.coreInterface.port = port;
        options.coreInterface.libraryPath = library;
        given.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(dir.filePath(QStringLiteral("folders")))));
        given.push_back(sharedPreferencesProvider.overrideWithValue(store));
        given.push_back(tavrikCoreServiceOptionsProvider.overrideWithValue(options));
        container = std::make_unique<state::Container>(appOverrides(given));
        spinUntil([&] { return !container->read(appDirectoriesProvider).isLoading(); });
        service = container->read(tavrikCoreServiceProvider);
    }

    // Sends a test command (a JSON object's text) to this core, from a thread of its own.
    void command(const std::string& json) const {
        const std::string address = "127.0.0.1:" + std::to_string(port);
        if (control) control(address.c_str(), json.c_str());
    }

    using Control = char* (*)(const char*, const char*);
    QTemporaryDir dir;
    quint16 port = 0;
    Control control = nullptr;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
    std::shared_ptr<TavrikCoreService> service;
};

}  // namespace zarvo::bench
