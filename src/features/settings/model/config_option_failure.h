#pragma once

#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace zarvo {

// Anything raised while the option document was built, merged with a profile's override or read
// back.
struct ConfigOptionUnexpectedFailure : UnexpectedFailure {
    bool operator==(const ConfigOptionUnexpectedFailure&) const = default;
};

// The closed set of failures of the options area; its only member is the unexpected one.
class ConfigOptionFailure {
public:
    using Variant = std::variant<ConfigOptionUnexpectedFailure>;

    ConfigOptionFailure(Variant value) : _value(std::move(value)) {}

    static ConfigOptionFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                          std::optional<QString> stackTrace = std::nullopt);

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }

    bool isUnexpected() const { return true; }
    std::optional<ErrorObject> unexpectedError() const;

    // The title "errors.unexpected" and no detail, whatever the failure holds.
    ErrorPair present(const TextLookup& texts) const;
    // "ConfigOptionFailure.unexpected(error: ..., stackTrace: ...)"; absent fields print as null.
    QString toString() const;

    bool operator==(const ConfigOptionFailure&) const = default;
    std::size_t hash() const;

private:
    Variant _value;
};

}  // namespace zarvo
