#pragma once

#include "support/log_capture.h"

// A core service over the stand-in core on a port and folders of the test's own, with a scripted
// foreign-VPN guard, recorded log lines and a record of every published status.

#include "core/directories/app_directories.h"
#include "core/logger/logger.h"
#include "core/model/environment.h"
#include "core/model/foreign_vpn.h"
#include "core/preferences/shared_preferences_provider.h"
#include "singbox/options/config_options.h"
#include "support/test_env.h"
#include "tavrikcore/init_signal.h"
#include "tavrikcore/support/stand_in_core.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zarvo {
// Readable values in failure messages.
inline void PrintTo(const CoreStatus& status, std::ostream* os) { *os << status.toString().toStdString(); }
inline void PrintTo(const ZarvoForeignVpnInfo& info, std::ostream* os) { *os << info.toString().toStdString(); }
inline void PrintTo(const ConnectionFailure& failure, std::ostream* os) { *os << failure.toString().toStdString(); }
}  // namespace zarvo

namespace zarvo::test {

// Yields what it was told to find, once per start.
class ScriptedVpnGuard final : public ForeignVpnGuard {
public:
    QCoro::Task<std::optional<ZarvoForeignVpnInfo>> preflightBlock() override {
        ++calls;
        std::optional<ZarvoForeignVpnInfo> copy = found;  // never hand out the member itself
        co_return copy;
    }
    std::optional<ZarvoForeignVpnInfo> found;
    int calls = 0;
};

// Every log record while it lives.
class RecordedLog {
public:
    // Records of `logger` with this message (and this error text, when given).
    int count(const QString& message, std::optional<QString> error = std::nullopt,
              const QString& logger = QStringLiteral("TavrikCoreService")) const;
    // Messages of `logger` that start with `prefix`, each with its level.
    std::vector<log::LogRecord> startingWith(const QString& prefix,
                                             const QString& logger = QStringLiteral("TavrikCoreService")) const;

private:
    LogCapture _capture;
};

class CoreServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The service's own set-up of a fresh core; true when it succeeded and the core's first status
    // report arrived.
    bool setUpCore();
    // The stand-in core's test control on this test's port.
    nlohmann::json control(const nlohmann::json& command) const { return controlCore(port, command); }
    // Scripts the next answer of a method: a gRPC status, or a reply in proto3 JSON.
    void failNext(const char* method, int code, const std::string& message = {}) const;
    void replyNext(const char* method, const nlohmann::json& reply) const;
    int coreListeners(const char* kind) const { return control({{"cmd", "listeners"}}).value(kind, -1); }
    // A profile configuration written by the core from a fixture, ready to start.
    QString writeConfig();
    // The client the service set up (for direct calls that check what the core holds).
    std::shared_ptr<CoreClient> client() const { return service->coreInterface().fgClient().value(); }
    void waitForStatus(const CoreStatus& status);
    // Pushes a line until one reaches the log buffer: the log listener is then connected.
    bool waitForLogListener();

    TempHome home;
    quint16 port = 0;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<ScriptedVpnGuard> guard = std::make_shared<ScriptedVpnGuard>();
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    std::shared_ptr<TavrikCoreService> service;
    std::vector<CoreStatus> statuses;
    std::vector<int> restartSignals;
    std::unique_ptr<RecordedLog> logs = std::make_unique<RecordedLog>();

private:
    state::Subscription _statusSubscription;
    state::Subscription _signalSubscription;
};

}  // namespace zarvo::test
