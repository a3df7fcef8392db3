/*
 * Builds, classifies, presents, prints and hashes the failures of profile operations, held as one
 * variant with four alternatives. The visitors name each alternative without a catch-all, so
 * adding one to the variant stops compilation until present, toString and qHash handle it. The
 * checks in isExpected and unexpectedError give no such warning and need a look by hand.
 */
#include "features/profile/model/profile_failure.h"
#include "core/model/overloaded.h"
#include "core/model/record_hash.h"

namespace zarvo {

ProfileFailure ProfileFailure::unexpected(std::optional<ErrorObject> error, std::optional<QString> stackTrace) {
    // The inner braces fill the UnexpectedFailure base, which carries the error and the stack
    // trace; the derived struct adds no fields.
    return ProfileFailure(ProfileUnexpectedFailure{{std::move(error), std::move(stackTrace)}});
}

ProfileFailure ProfileFailure::invalidConfig(std::optional<QString> message, std::optional<ErrorObject> configOptionFailure) {
    // The empty braces stand for the ExpectedFailure base, which comes first in aggregate
    // initialization, before the two members.
    return ProfileFailure(ProfileInvalidConfigFailure{{}, std::move(message), std::move(configOptionFailure)});
}

// A not-found failure answers false here and in isUnexpected too, so neither answer can be derived
// by negating the other.
bool ProfileFailure::isExpected() const {
    return std::holds_alternative<ProfileInvalidConfigFailure>(_value) ||
           std::holds_alternative<ProfileCancelByUserFailure>(_value);
}

// An empty result has two meanings: the failure is of another kind, or it is unexpected but was
// made without an error. Use isUnexpected to tell them apart.
std::optional<ErrorObject> ProfileFailure::unexpectedError() const {
    if (const auto* f = as<ProfileUnexpectedFailure>()) return f->error;
    return std::nullopt;
}

ErrorPair ProfileFailure::present(const TextLookup& texts) const {
    return std::visit(
        Overloaded{
            [&](const ProfileUnexpectedFailure&) {
                return ErrorPair{texts(QStringLiteral("errors.profiles.unexpected")), std::nullopt};
            },
            [&](const ProfileNotFoundFailure&) {
                return ErrorPair{texts(QStringLiteral("errors.profiles.notFound")), std::nullopt};
            },
            [&](const ProfileInvalidConfigFailure& f) {
                // A nested option failure takes precedence, and the message is then not shown. If
                // it offers no presentation of its own, the general unexpected title is used
                // without a detail. With no nested failure, the message becomes the detail and may
                // itself be empty.
                if (f.configOptionFailure) {
                    // The option failure presents itself.
                    if (auto presented = f.configOptionFailure->present(texts)) return *presented;
                    return ErrorPair{texts(QStringLiteral("errors.unexpected")), std::nullopt};
                }
                return ErrorPair{texts(QStringLiteral("errors.profiles.invalidConfig")), f.message};
            },
            [&](const ProfileCancelByUserFailure& f) {
                return ErrorPair{texts(QStringLiteral("errors.profiles.canceledByUser")), f.message};
            },
        },
        _value);
}

QString ProfileFailure::toString() const {
    return std::visit(
        Overloaded{
            [](const ProfileUnexpectedFailure& f) {
                return QStringLiteral("ProfileFailure.unexpected(error: ") + textOrNull(f.error) +
                       QStringLiteral(", stackTrace: ") + textOrNull(f.stackTrace) + QLatin1Char(')');
            },
            [](const ProfileNotFoundFailure&) { return QStringLiteral("ProfileFailure.notFound()"); },
            [](const ProfileInvalidConfigFailure& f) {
                return QStringLiteral("ProfileFailure.invalidConfig(message: ") + textOrNull(f.message) +
                       QStringLiteral(", configOptionFailure: ") + textOrNull(f.configOptionFailure) + QLatin1Char(')');
            },
            [](const ProfileCancelByUserFailure& f) {
                return QStringLiteral("ProfileFailure.cancelByUser(message: ") + f.message + QLatin1Char(')');
            },
        },
        _value);
}

// The numbers 0 to 3 keep the alternatives apart. Cancellation leaves its message out because its
// operator== holds for any two cancellations; hashing the message could give equal failures
// different hashes.
size_t qHash(const ProfileFailure& failure, size_t seed) {
    return hashCombine(seed, std::visit(Overloaded{
                                            [](const ProfileUnexpectedFailure& f) { return hashFields(0, f.error, f.stackTrace); },
                                            [](const ProfileNotFoundFailure&) { return hashFields(1); },
                                            [](const ProfileInvalidConfigFailure& f) {
                                                return hashFields(2, f.message, f.configOptionFailure);
                                            },
                                            [](const ProfileCancelByUserFailure&) { return hashFields(3); },
                                        },
                                        failure.value()));
}

}  // namespace zarvo
