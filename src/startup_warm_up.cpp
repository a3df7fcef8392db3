#include "startup_warm_up.h"

#include "core/localization/translations_loader.h"
#include "tavrikcore/core_interface/core_interface_desktop.h"
#include "tavrikcore/core_interface/tavrik_core_native_library.h"
#include "tavrikcore/grpc/core_channel.h"

#include <fontconfig/fontconfig.h>
#include <grpc/grpc.h>

#include <system_error>
#include <utility>

namespace zarvo {

namespace {

// A worker thread for `work`, or none when the system cannot start one (the work is then done
// where it is first needed, as without the warm-up).
template <class Work>
std::thread startWorker(Work&& work) {
    try {
        return std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

StartupWarmUp::StartupWarmUp() {
    // The toolkit reads the same configuration on its first text; a configuration read here first
    // is the one it gets.
    _fonts = startWorker([] { FcInit(); });
}

StartupWarmUp::~StartupWarmUp() {
    if (_fonts.joinable()) _fonts.join();
    if (_core.joinable()) _core.join();
    if (_grpcHeld) grpc_shutdown();
}

void StartupWarmUp::startCore(const QString& coreLibraryPath) {
    if (_core.joinable()) return;
    _core = startWorker([this, coreLibraryPath] { warmCore(coreLibraryPath); });
}

void StartupWarmUp::warmCore(const QString& coreLibraryPath) {
    try {
        // The runtime stays up until the warm-up ends, so the channel set-up done here is kept; a
        // channel connects only when it is first used, so this one never does.
        grpc_init();
        _grpcHeld = true;
        { const CoreChannel unused = CoreChannel::openFresh(QStringLiteral("127.0.0.1"), CoreInterfaceDesktop::kDefaultPort, {}); }
        // Loaded only: the library stays in the process, and the set-up's own load finds it there.
        (void)TavrikCoreNativeLibrary::open(coreLibraryPath);
        (void)englishTexts();
    } catch (...) {
        // The work is done again where it is needed, and fails there as it would have.
    }
}

}  // namespace zarvo
