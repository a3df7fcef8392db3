#pragma once

#include "support/test_env.h"
#include "tavrikcore/core_client.h"
#include "tavrikcore/core_interface/core_interface_desktop.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace zarvo::test {

// The core library of this build.
QString coreLibraryPath();

// Sends a command to the stand-in core serving on `port` (see tavrik_core_test_control).
nlohmann::json controlCore(quint16 port, const nlohmann::json& command);

// Runs a task on the event loop until it yields or the time runs out.
template <class T>
std::optional<T> await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto out = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await std::move(t);
    }(std::move(task), out);
    waitUntil([&] { return out->has_value(); }, timeout);
    return *out;
}

// A stand-in core set up through the real loading path, on its own port and folders.
class StandInCore {
public:
    explicit StandInCore(bool debug = false);

    bool ready() const { return _ready; }
    // What the set-up yielded, for failure messages.
    const QString& outcome() const { return _outcome; }
    CoreInterfaceDesktop& coreInterface() { return *_interface; }
    std::shared_ptr<CoreClient> client() const { return _interface->fgClient().value(); }
    quint16 port() const { return _port; }
    TempHome& home() { return _home; }
    CoreDirectories directories() const;
    nlohmann::json control(const nlohmann::json& command) const { return controlCore(_port, command); }
    // Waits until the core counts at least this many listeners of a kind ("status", "logs", "groups").
    bool waitForListeners(const char* kind, int count) const;

private:
    TempHome _home;
    quint16 _port;
    std::unique_ptr<CoreInterfaceDesktop> _interface;
    bool _ready = false;
    QString _outcome;
};

}  // namespace zarvo::test
