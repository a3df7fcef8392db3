#pragma once

// The start-up of a test or a benchmark in a folder of its own: the app's folders and its
// preferences file under `root`, the stand-in core on a free loopback port, and no edition service
// (tests that need one override its endpoints again), and no interface of another VPN. Only for programs
// that link the shell.

#include "bootstrap.h"
#include "core/directories/app_directories.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "support/test_env.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <QDir>

namespace zarvo::test {

inline BootstrapOptions startupOptionsUnder(const QString& root,
                                            const QString& coreLibrary = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so")) {
    BootstrapOptions options;
    options.overrides.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(root)));
    options.overrides.push_back(preferencesFilePathProvider.overrideWithValue(QDir(root).filePath(QStringLiteral("prefs.json"))));
    TavrikCoreService::Options core;
    core.coreInterface.port = freeLoopbackPort();
    core.coreInterface.libraryPath = coreLibrary;
    options.overrides.push_back(tavrikCoreServiceOptionsProvider.overrideWithValue(core));
    // No edition service: nothing is asked outside the machine.
    options.overrides.push_back(tolvaneEndpointsProvider.overrideWithValue(TolvaneEndpoints{}));
    // No other VPN, whatever the machine's own interfaces are.
    options.overrides.push_back(
        interfaceSourceProvider.overrideWithValue([] { return QList<NetworkInterfaceEntry>{}; }));
    return options;
}

}  // namespace zarvo::test
