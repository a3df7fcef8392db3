/*
 * Builds, words and hashes the failures of the proxies area. Each method asks for the unexpected
 * alternative and treats whatever is left as "service not running", so a third alternative in the
 * variant would need its own branch in each of them.
 */
#include "features/proxy/model/proxy_failure.h"

#include "core/model/record_hash.h"

namespace zarvo {

ProxyFailure ProxyFailure::unexpected(std::optional<ErrorObject> error, std::optional<QString> stackTrace) {
    // The inner braces fill the `UnexpectedFailure` base, which holds both fields.
    return ProxyFailure(ProxyUnexpectedFailure{{std::move(error), std::move(stackTrace)}});
}

std::optional<ErrorObject> ProxyFailure::unexpectedError() const {
    if (const auto* f = as<ProxyUnexpectedFailure>()) return f->error;
    return std::nullopt;
}

ErrorPair ProxyFailure::present(const TextLookup& texts) const {
    if (isUnexpected()) return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
    return ErrorPair{texts(QStringLiteral("errors.singbox.serviceNotRunning")), std::nullopt};
}

QString ProxyFailure::toString() const {
    if (const auto* f = as<ProxyUnexpectedFailure>())
        return QStringLiteral("ProxyFailure.unexpected(error: ") + textOrNull(f->error) + QStringLiteral(", stackTrace: ") +
               textOrNull(f->stackTrace) + QLatin1Char(')');
    return QStringLiteral("ProxyFailure.serviceNotRunning()");
}

size_t qHash(const ProxyFailure& failure, size_t seed) {
    // The leading 0 or 1 stands for the kind, so an unexpected failure without details is hashed
    // from other fields than "service not running".
    if (const auto* f = failure.as<ProxyUnexpectedFailure>()) return hashCombine(seed, hashFields(0, f->error, f->stackTrace));
    return hashCombine(seed, hashFields(1));
}

}  // namespace zarvo
