#pragma once

#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <optional>
#include <variant>

namespace zarvo {

// Anything that went wrong reaching the core about outbounds; judged by the error it carries.
struct ProxyUnexpectedFailure : UnexpectedFailure {
    bool operator==(const ProxyUnexpectedFailure&) const = default;
};

// The connection is not connected, so there are no outbounds to show or test.
struct ServiceNotRunning : ExpectedFailure {
    bool operator==(const ServiceNotRunning&) const { return true; }
};

// The closed set of failures of the proxies area.
class ProxyFailure {
public:
    using Variant = std::variant<ProxyUnexpectedFailure, ServiceNotRunning>;

    ProxyFailure(Variant value) : _value(std::move(value)) {}

    static ProxyFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                   std::optional<QString> stackTrace = std::nullopt);
    static ProxyFailure serviceNotRunning() { return ProxyFailure(ServiceNotRunning{}); }

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }

    // Markers: "service not running" is part of normal use; the catch-all member is judged by its
    // error.
    bool isExpected() const { return std::holds_alternative<ServiceNotRunning>(_value); }
    bool isUnexpected() const { return std::holds_alternative<ProxyUnexpectedFailure>(_value); }
    std::optional<ErrorObject> unexpectedError() const;

    // The title shown for this failure (no detail).
    ErrorPair present(const TextLookup& texts) const;
    // "ProxyFailure.serviceNotRunning()" and the like; absent fields print as null.
    QString toString() const;

    bool operator==(const ProxyFailure&) const = default;

private:
    Variant _value;
};

// The member's kind with the error and stack trace of an unexpected failure; the kind alone for
// "service not running".
size_t qHash(const ProxyFailure& failure, size_t seed = 0);

}  // namespace zarvo
