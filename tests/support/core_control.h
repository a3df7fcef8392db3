#pragma once

// Test commands for the stand-in core (see tavrik_core_test_control).

#include <QLibrary>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace zarvo::test {

// Sends a test command to the stand-in core serving on `port`.
inline nlohmann::json coreControl(quint16 port, const nlohmann::json& command) {
    using Control = char* (*)(const char*, const char*);
    static QLibrary library(QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so"));
    static auto control = reinterpret_cast<Control>(library.resolve("tavrik_core_test_control"));
    if (!control) return nlohmann::json{{"error", "no test control in the core library"}};
    const std::string address = "127.0.0.1:" + std::to_string(port);
    return nlohmann::json::parse(control(address.c_str(), command.dump().c_str()), nullptr, false);
}

}  // namespace zarvo::test
