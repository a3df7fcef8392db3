#pragma once

#include "core/model/connection_failure.h"
#include "singbox/model/core_status.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace zarvo {

class Translations;

// The state of the connection as the interface sees it: disconnected (maybe because of a failure),
// connecting, connected or disconnecting. Comes only from the core's status stream.
class ConnectionStatus {
public:
    struct Disconnected {
        std::optional<ConnectionFailure> connectionFailure;
        bool operator==(const Disconnected&) const = default;
    };
    struct Connecting {
        bool operator==(const Connecting&) const = default;
    };
    struct Connected {
        bool operator==(const Connected&) const = default;
    };
    struct Disconnecting {
        bool operator==(const Disconnecting&) const = default;
    };
    using Variant = std::variant<Disconnected, Connecting, Connected, Disconnecting>;

    ConnectionStatus(Variant value) : _value(std::move(value)) {}

    static ConnectionStatus disconnected(std::optional<ConnectionFailure> failure = std::nullopt) {
        return ConnectionStatus(Disconnected{std::move(failure)});
    }
    static ConnectionStatus connecting() { return ConnectionStatus(Connecting{}); }
    static ConnectionStatus connected() { return ConnectionStatus(Connected{}); }
    static ConnectionStatus disconnecting() { return ConnectionStatus(Disconnecting{}); }

    // stopping is disconnecting, started connected, starting connecting; stopped is disconnected
    // with the failure its alert stands for (none without an alert).
    static ConnectionStatus fromCoreStatus(const CoreStatus& status);

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(_value);
    }

    // The log form: "DISCONNECTED", "CONNECTION FAILURE: " + the failure, "CONNECTING", ...
    QString format() const;
    // The label: "Tap to connect", "Connecting...", "Connected", "Disconnecting...".
    QString present(const Translations& texts) const;
    // "ConnectionStatus.disconnected(connectionFailure: null)", "ConnectionStatus.connected()", ...
    QString toString() const;
    std::size_t hash() const;

    bool operator==(const ConnectionStatus&) const = default;

private:
    Variant _value;
};

}  // namespace zarvo

template <>
struct std::hash<zarvo::ConnectionStatus> {
    std::size_t operator()(const zarvo::ConnectionStatus& status) const noexcept { return status.hash(); }
};
