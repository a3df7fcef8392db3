#pragma once

// The core's state as the application sees it, and the reason attached to a stop.

#include "core/model/connection_failure.h"
#include "core/model/foreign_vpn.h"

#include "v2/tcore/core.pb.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace zarvo {

// Why the core stopped.
enum class CoreAlert {
    foreignVpn,
    requestVPNPermission,
    requestNotificationPermission,
    emptyConfiguration,
    startCommandServer,
    createService,
    startService,
    alreadyStarted,
    startFailed,
};

// The value's name, as "startFailed".
QString coreAlertName(CoreAlert alert);
// "CoreAlert.startFailed".
QString toString(CoreAlert alert);

// stopped (with an optional alert and message), starting, started or stopping.
class CoreStatus {
public:
    struct Stopped {
        std::optional<CoreAlert> alert;
        std::optional<QString> message;
        // With the alert foreignVpn: what is known about the other VPN (nothing by default).
        ZarvoForeignVpnInfo foreignVpn{};
        bool operator==(const Stopped&) const = default;
    };
    struct Starting {
        bool operator==(const Starting&) const = default;
    };
    struct Started {
        bool operator==(const Started&) const = default;
    };
    struct Stopping {
        bool operator==(const Stopping&) const = default;
    };
    using Variant = std::variant<Stopped, Starting, Started, Stopping>;

    CoreStatus(Variant value) : _value(std::move(value)) {}

    static CoreStatus stopped(std::optional<CoreAlert> alert = std::nullopt, std::optional<QString> message = std::nullopt) {
        return CoreStatus(Stopped{alert, std::move(message)});
    }
    // Stopped because another VPN holds the network: the alert foreignVpn with what is known of it.
    static CoreStatus stoppedByForeignVpn(ZarvoForeignVpnInfo info, std::optional<QString> message = std::nullopt) {
        return CoreStatus(Stopped{CoreAlert::foreignVpn, std::move(message), std::move(info)});
    }
    static CoreStatus starting() { return CoreStatus(Starting{}); }
    static CoreStatus started() { return CoreStatus(Started{}); }
    static CoreStatus stopping() { return CoreStatus(Stopping{}); }

    // The status a message of the core's status stream stands for. As on the wire, a core state or
    // message type that this build does not know reads as the enumeration's first value (STOPPED,
    // EMPTY), so every response gives a status.
    static CoreStatus fromCoreInfo(const tcore::CoreInfoResponse& response);

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(_value);
    }

    // The connection failure of a stopped status that carries an alert; none otherwise. The alert
    // foreignVpn gives an unexpected failure whose error is a `ZarvoForeignVpnBlock` of `foreignVpn`.
    std::optional<ConnectionFailure> getCoreAlert() const;

    // "CoreStatus.stopped(alert: CoreAlert.startService, message: x)", "CoreStatus.started()", ...
    QString toString() const;
    std::size_t hash() const;

    bool operator==(const CoreStatus&) const = default;

private:
    Variant _value;
};

}  // namespace zarvo

template <>
struct std::hash<zarvo::CoreStatus> {
    std::size_t operator()(const zarvo::CoreStatus& status) const noexcept { return status.hash(); }
};
