#include "tavrikcore/support/stand_in_core.h"

#include <QLibrary>

namespace zarvo::test {

QString coreLibraryPath() { return QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so"); }

nlohmann::json controlCore(quint16 port, const nlohmann::json& command) {
    using Control = char* (*)(const char*, const char*);
    static QLibrary library(coreLibraryPath());
    static auto control = reinterpret_cast<Control>(library.resolve("tavrik_core_test_control"));
    if (!control) return nlohmann::json{{"error", "no test control in the core library"}};
    const std::string address = "127.0.0.1:" + std::to_string(port);
    return nlohmann::json::parse(control(address.c_str(), command.dump().c_str()), nullptr, false);
}

StandInCore::StandInCore(bool debug) : _port(freeLoopbackPort()) {
    CoreInterfaceDesktop::Options options;
    options.port = _port;
    options.libraryPath = coreLibraryPath();
    _interface = std::make_unique<CoreInterfaceDesktop>(options);
    auto result = await(_interface->setup(directories(), debug));
    _ready = result && result->has_value() && (*result)->isEmpty();
    _outcome = !result ? QStringLiteral("no answer in time") : result->has_value() ? **result : result->error().message;
}

CoreDirectories StandInCore::directories() const {
    const QString base = _home.subdir(QStringLiteral("support"));
    return CoreDirectories{base, base, _home.subdir(QStringLiteral("tmp"))};
}

bool StandInCore::waitForListeners(const char* kind, int count) const {
    return waitUntil([&] { return control({{"cmd", "listeners"}}).value(kind, 0) >= count; });
}

}  // namespace zarvo::test
