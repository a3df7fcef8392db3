/*
 * Describes why a connection failed, as one of several kinds held in a variant. The factory
 * functions fill a kind and wrap it; present turns it into translated text for the user, and
 * toString into untranslated text that names the kind and its fields. Both visit the variant with
 * one handler per kind and no catch-all, so a new kind does not compile until both handle it.
 */
#include "core/model/connection_failure.h"
#include "core/model/overloaded.h"

namespace zarvo {

// Both arguments may be absent: present then gives only the general text, with no detail.
ConnectionFailure ConnectionFailure::unexpected(std::optional<ErrorObject> error, std::optional<QString> stackTrace) {
    UnexpectedConnectionFailure failure;
    failure.error = std::move(error);
    failure.stackTrace = std::move(stackTrace);
    return ConnectionFailure(std::move(failure));
}

ConnectionFailure ConnectionFailure::missingVpnPermission(std::optional<QString> message) {
    MissingVpnPermission failure;
    failure.message = std::move(message);
    return ConnectionFailure(std::move(failure));
}

ConnectionFailure ConnectionFailure::missingNotificationPermission(std::optional<QString> message) {
    MissingNotificationPermission failure;
    failure.message = std::move(message);
    return ConnectionFailure(std::move(failure));
}

// The inner failure is required, unlike the message, because present takes its text from it.
ConnectionFailure ConnectionFailure::invalidConfigOption(std::optional<QString> message, ErrorObject configOptionFailure) {
    // The values are given by position after the empty first braces, so a change in the order of
    // the struct's members has to be followed here.
    return ConnectionFailure(InvalidConfigOption{{}, std::move(message), std::move(configOptionFailure)});
}

ConnectionFailure ConnectionFailure::invalidConfig(std::optional<QString> message) {
    InvalidConfig failure;
    failure.message = std::move(message);
    return ConnectionFailure(std::move(failure));
}

// Empty in two cases that the caller cannot tell apart: the failure is of another kind, or it is
// an unexpected one that carries no error.
std::optional<ErrorObject> ConnectionFailure::unexpectedError() const {
    if (const auto* failure = as<UnexpectedConnectionFailure>()) return failure->error;
    return std::nullopt;
}

// The first part of the pair is a translated text, the second an optional detail. For the
// permission and config kinds that detail is the stored message as it is, untranslated, and it may
// be absent.
ErrorPair ConnectionFailure::present(const TextLookup& texts) const {
    return std::visit(
        Overloaded{
            [&](const UnexpectedConnectionFailure& f) {
                // A failure that tells the user itself what happened (the core could not be set up).
                if (f.error)
                    if (auto presented = f.error->present(texts)) return *presented;
                // Used when there is no error or the error has no presentation of its own. An
                // error whose toString gives "timeout" then shows the general text with "timeout"
                // as its detail.
                return ErrorPair{texts(QStringLiteral("errors.connectivity.unexpected")),
                                 f.error ? std::optional<QString>(f.error->toString()) : std::nullopt};
            },
            [&](const MissingVpnPermission& f) {
                return ErrorPair{texts(QStringLiteral("errors.connectivity.missingVpnPermission")), f.message};
            },
            [&](const MissingNotificationPermission& f) {
                return ErrorPair{texts(QStringLiteral("errors.connectivity.missingNotificationPermission")), f.message};
            },
            [&](const InvalidConfigOption& f) {
                // The inner failure's own pair is used whole, and `message` is not shown to the
                // user; it appears only in toString. Without such a pair the user gets the general
                // text and no detail.
                if (auto presented = f.configOptionFailure.present(texts)) return *presented;
                return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
            },
            [&](const InvalidConfig& f) {
                return ErrorPair{texts(QStringLiteral("errors.singbox.invalidConfig")), f.message};
            },
            [&](const MissingWarpLicense&) {
                // The two licence kinds carry no message into the pair: both parts are translated
                // texts.
                return ErrorPair{texts(QStringLiteral("errors.warp.missingLicense")),
                                 texts(QStringLiteral("errors.warp.missingLicenseMsg"))};
            },
            [&](const MissingPsiphonLicense&) {
                return ErrorPair{texts(QStringLiteral("errors.psiphon.missingLicense")),
                                 texts(QStringLiteral("errors.psiphon.missingLicenseMsg"))};
            },
        },
        _value);
}

// Optional fields go through textOrNull, so an absent one still has its place in the text and the
// shape stays the same for each kind.
QString ConnectionFailure::toString() const {
    return std::visit(
        Overloaded{
            [](const UnexpectedConnectionFailure& f) {
                return QStringLiteral("ConnectionFailure.unexpected(error: ") + textOrNull(f.error) +
                       QStringLiteral(", stackTrace: ") + textOrNull(f.stackTrace) + QLatin1Char(')');
            },
            [](const MissingVpnPermission& f) {
                return QStringLiteral("ConnectionFailure.missingVpnPermission(message: ") + textOrNull(f.message) +
                       QLatin1Char(')');
            },
            [](const MissingNotificationPermission& f) {
                return QStringLiteral("ConnectionFailure.missingNotificationPermission(message: ") +
                       textOrNull(f.message) + QLatin1Char(')');
            },
            [](const InvalidConfigOption& f) {
                // Unlike present, this gives both the message and the inner failure. The latter is
                // not optional, so its toString can be called directly.
                return QStringLiteral("ConnectionFailure.invalidConfigOption(message: ") + textOrNull(f.message) +
                       QStringLiteral(", configOptionFailure: ") + f.configOptionFailure.toString() + QLatin1Char(')');
            },
            [](const InvalidConfig& f) {
                return QStringLiteral("ConnectionFailure.invalidConfig(message: ") + textOrNull(f.message) +
                       QLatin1Char(')');
            },
            [](const MissingWarpLicense&) { return QStringLiteral("ConnectionFailure.missiingWarpLicense()"); },
            [](const MissingPsiphonLicense&) { return QStringLiteral("ConnectionFailure.missingPsiphonLicense()"); },
        },
        _value);
}

}  // namespace zarvo
