#include "tavrikcore/tavrik_core_service_provider.h"

#include "core/directories/app_directories.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/entry_link.h"
#include "singbox/options/config_options.h"
#include "tavrikcore/init_signal.h"

namespace zarvo {

const state::Provider<TavrikCoreService::Options> tavrikCoreServiceOptionsProvider(
    QStringLiteral("tavrikCoreServiceOptionsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return TavrikCoreService::Options{}; });

TavrikCoreService::Deps tavrikCoreServiceDeps(state::Ref& ref) {
    const state::EntryLink link(ref);
    return TavrikCoreService::Deps{
        .options = ref.read(tavrikCoreServiceOptionsProvider),
        .foreignVpnGuard = ref.read(foreignVpnGuardProvider),
        .directories =
            [link] {
                const AppDirectories directories = link.read(appDirectoriesProvider).requireValue();
                return CoreDirectories{directories.baseDir, directories.workingDir, directories.tempDir};
            },
        .debugMode = [link] { return link.read(debugModeNotifierProvider); },
        .logLevel = [link] { return link.read(singbox::ConfigOptions::logLevel); },
        // Nothing to raise once the container is going away.
        .raiseRestartSignal =
            [link] {
                if (link.alive()) link.notifier(coreRestartSignalProvider)->restart();
            },
    };
}

const state::Provider<std::shared_ptr<TavrikCoreService>> tavrikCoreServiceProvider(
    QStringLiteral("tavrikCoreServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) {
        auto service = TavrikCoreService::create(tavrikCoreServiceDeps(ref));
        // The core sends its lines from the level asked when a listener starts: a new level
        // starts the running listeners again. (A container whose preferences are not loaded has
        // no level to follow.)
        if (ref.read(sharedPreferencesProvider).hasValue()) {
            const std::weak_ptr<TavrikCoreService> weak = service;
            ref.listen(singbox::ConfigOptions::logLevel, [weak](const auto&, const auto&) {
                if (const auto self = weak.lock()) self->logLevelChanged();
            });
        }
        return service;
    });

}  // namespace zarvo
