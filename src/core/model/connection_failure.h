#pragma once

#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <optional>
#include <variant>

namespace zarvo {

// Anything thrown while connecting, a failed set-up, restart or stop, a start failure that maps to
// no other member, another VPN holding the network. Judged by the error it carries.
struct UnexpectedConnectionFailure : UnexpectedFailure {
    bool operator==(const UnexpectedConnectionFailure&) const = default;
};

// The core stopped because the VPN permission was refused.
struct MissingVpnPermission : ExpectedMeasuredFailure {
    std::optional<QString> message;
    bool operator==(const MissingVpnPermission&) const = default;
};

// The core stopped because the notification permission is missing.
struct MissingNotificationPermission : ExpectedMeasuredFailure {
    std::optional<QString> message;
    bool operator==(const MissingNotificationPermission&) const = default;
};

// The option document could not be assembled; it presents what `configOptionFailure` (a failure of
// the options area) presents.
struct InvalidConfigOption : ExpectedMeasuredFailure {
    std::optional<QString> message;
    ErrorObject configOptionFailure;
    bool operator==(const InvalidConfigOption&) const = default;
};

// The core refused the configuration (empty or unusable).
struct InvalidConfig : ExpectedMeasuredFailure {
    std::optional<QString> message;
    bool operator==(const InvalidConfig&) const = default;
};

// The user declined the WARP terms.
struct MissingWarpLicense : ExpectedMeasuredFailure {
    bool operator==(const MissingWarpLicense&) const { return true; }
};

// The user declined the Psiphon terms.
struct MissingPsiphonLicense : ExpectedMeasuredFailure {
    bool operator==(const MissingPsiphonLicense&) const { return true; }
};

// The closed set of connection failures: why connecting, reconnecting or disconnecting failed, or
// why the core stopped.
class ConnectionFailure {
public:
    using Variant = std::variant<UnexpectedConnectionFailure, MissingVpnPermission, MissingNotificationPermission,
                                 InvalidConfigOption, InvalidConfig, MissingWarpLicense, MissingPsiphonLicense>;

    ConnectionFailure(Variant value) : _value(std::move(value)) {}

    static ConnectionFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                        std::optional<QString> stackTrace = std::nullopt);
    static ConnectionFailure unexpected(const QString& error) { return unexpected(ErrorObject(error)); }
    static ConnectionFailure missingVpnPermission(std::optional<QString> message = std::nullopt);
    static ConnectionFailure missingNotificationPermission(std::optional<QString> message = std::nullopt);
    static ConnectionFailure invalidConfigOption(std::optional<QString> message, ErrorObject configOptionFailure);
    static ConnectionFailure invalidConfig(std::optional<QString> message = std::nullopt);
    static ConnectionFailure missingWarpLicense() { return ConnectionFailure(MissingWarpLicense{}); }
    static ConnectionFailure missingPsiphonLicense() { return ConnectionFailure(MissingPsiphonLicense{}); }

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }

    // Markers: the catch-all member is judged by its error; every other member is expected and
    // measured.
    bool isUnexpected() const { return std::holds_alternative<UnexpectedConnectionFailure>(_value); }
    std::optional<ErrorObject> unexpectedError() const;
    bool isExpectedMeasured() const { return !isUnexpected(); }
    bool isExpected() const { return false; }

    // The alert's title and detail. An unexpected failure that wraps a failure presenting itself
    // (a core that could not be set up) shows that failure's.
    ErrorPair present(const TextLookup& texts) const;
    // "ConnectionFailure.invalidConfig(message: x)" and the like; absent fields print as null.
    QString toString() const;

    bool operator==(const ConnectionFailure&) const = default;

private:
    Variant _value;
};

}  // namespace zarvo
