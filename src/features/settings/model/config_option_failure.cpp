/*
 * Builds, prints and hashes the options area's failure. The accessors fetch the single variant
 * alternative directly with `std::get`, which would throw for another alternative, so adding one
 * means revisiting each of them.
 */
#include "features/settings/model/config_option_failure.h"

#include <QHash>

namespace zarvo {

ConfigOptionFailure ConfigOptionFailure::unexpected(std::optional<ErrorObject> error, std::optional<QString> stackTrace) {
    ConfigOptionUnexpectedFailure failure;
    failure.error = std::move(error);
    failure.stackTrace = std::move(stackTrace);
    return ConfigOptionFailure(std::move(failure));
}

std::optional<ErrorObject> ConfigOptionFailure::unexpectedError() const {
    return std::get<ConfigOptionUnexpectedFailure>(_value).error;
}

ErrorPair ConfigOptionFailure::present(const TextLookup& texts) const {
    // The error's own details stay out of what the user sees; `toString` carries them.
    return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
}

QString ConfigOptionFailure::toString() const {
    const auto& failure = std::get<ConfigOptionUnexpectedFailure>(_value);
    return QStringLiteral("ConfigOptionFailure.unexpected(error: %1, stackTrace: %2)")
        .arg(textOrNull(failure.error), textOrNull(failure.stackTrace));
}

std::size_t ConfigOptionFailure::hash() const {
    const auto& failure = std::get<ConfigOptionUnexpectedFailure>(_value);
    // Hashes the printed forms of the fields; different errors that print alike may collide, which
    // a hash allows.
    return qHashMulti(0, textOrNull(failure.error), textOrNull(failure.stackTrace));
}

}  // namespace zarvo
