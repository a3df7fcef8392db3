/*
 * Wraps the one kind of failure the update check can have in a value type that can be compared,
 * printed and shown. The error and stack trace sit in the UnexpectedFailure base; the wrapper
 * hands them out and builds the texts from them.
 */
#pragma once

#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <optional>

namespace zarvo {

// Adds no data, only a type of its own, so equality compares just the base's fields.
struct AppUpdateUnexpectedFailure : UnexpectedFailure {
    bool operator==(const AppUpdateUnexpectedFailure&) const = default;
};

// The failures of the update check: only the unexpected one (with the error, when there is one).
class AppUpdateFailure {
public:
    explicit AppUpdateFailure(AppUpdateUnexpectedFailure value) : _value(std::move(value)) {}

    static AppUpdateFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                       std::optional<QString> stackTrace = std::nullopt) {
        // The inner braces fill the base class, the outer ones the derived struct; the two values
        // must stay in the order in which the base declares its fields.
        return AppUpdateFailure(AppUpdateUnexpectedFailure{{std::move(error), std::move(stackTrace)}});
    }

    const AppUpdateUnexpectedFailure& value() const { return _value; }
    std::optional<ErrorObject> unexpectedError() const { return _value.error; }
    bool isExpected() const { return false; }
    bool isUnexpected() const { return true; }

    // The user sees the same general text whatever the error is; the details appear only in
    // toString().
    ErrorPair present(const TextLookup& texts) const {
        return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
    }
    // "AppUpdateFailure.unexpected(error: …, stackTrace: …)"; absent fields print as null.
    QString toString() const {
        return QStringLiteral("AppUpdateFailure.unexpected(error: ") + textOrNull(_value.error) +
               QStringLiteral(", stackTrace: ") + textOrNull(_value.stackTrace) + QLatin1Char(')');
    }

    bool operator==(const AppUpdateFailure&) const = default;

private:
    AppUpdateUnexpectedFailure _value;
};

}  // namespace zarvo
