#pragma once

#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <optional>

namespace zarvo {

// Anything that went wrong with the log files or the core's log; judged by the error it carries.
struct LogUnexpectedFailure : UnexpectedFailure {
    bool operator==(const LogUnexpectedFailure&) const = default;
};

// The failures of the log area: only the unexpected one.
class LogFailure {
public:
    explicit LogFailure(LogUnexpectedFailure value) : _value(std::move(value)) {}

    static LogFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                 std::optional<QString> stackTrace = std::nullopt) {
        return LogFailure(LogUnexpectedFailure{{std::move(error), std::move(stackTrace)}});
    }

    const LogUnexpectedFailure& value() const { return _value; }
    std::optional<ErrorObject> unexpectedError() const { return _value.error; }
    bool isExpected() const { return false; }
    bool isUnexpected() const { return true; }

    ErrorPair present(const TextLookup& texts) const {
        return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
    }
    // "LogFailure.unexpected(error: …, stackTrace: …)"; absent fields print as null.
    QString toString() const {
        return QStringLiteral("LogFailure.unexpected(error: ") + textOrNull(_value.error) + QStringLiteral(", stackTrace: ") +
               textOrNull(_value.stackTrace) + QLatin1Char(')');
    }

    bool operator==(const LogFailure&) const = default;

private:
    LogUnexpectedFailure _value;
};

}  // namespace zarvo
