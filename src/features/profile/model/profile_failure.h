#pragma once

#include "core/db/db_error.h"
#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <optional>
#include <variant>

namespace zarvo {

// Anything thrown inside a profile operation; judged by the error it carries.
struct ProfileUnexpectedFailure : UnexpectedFailure {
    bool operator==(const ProfileUnexpectedFailure&) const = default;
};

// The stored profile is missing (or of the other kind).
struct ProfileNotFoundFailure {
    bool operator==(const ProfileNotFoundFailure&) const = default;
};

// The core refused the profile's options or content (`message`), or the option document could not
// be built with the profile's override (`configOptionFailure`, a failure of the options area).
struct ProfileInvalidConfigFailure : ExpectedFailure {
    std::optional<QString> message;
    std::optional<ErrorObject> configOptionFailure;
    bool operator==(const ProfileInvalidConfigFailure&) const = default;
};

// The user cancelled the download of the profile's content.
struct ProfileCancelByUserFailure : ExpectedFailure {
    QString message = QStringLiteral("HTTP request for getting profile content canceled by user.");
    bool operator==(const ProfileCancelByUserFailure&) const { return true; }
};

// The closed set of failures of the profile area.
class ProfileFailure {
public:
    using Variant = std::variant<ProfileUnexpectedFailure, ProfileNotFoundFailure, ProfileInvalidConfigFailure,
                                 ProfileCancelByUserFailure>;

    ProfileFailure(Variant value) : _value(std::move(value)) {}

    static ProfileFailure unexpected(std::optional<ErrorObject> error = std::nullopt,
                                     std::optional<QString> stackTrace = std::nullopt);
    // The unexpected failure that wraps an error of a lower layer: a database error, a text (file
    // and path errors), or a failure of this area that ended a larger step.
    static ProfileFailure unexpected(const db::DbError& error) { return unexpected(ErrorObject(error)); }
    static ProfileFailure unexpected(const QString& error) { return unexpected(ErrorObject(error)); }
    static ProfileFailure unexpected(const ProfileFailure& failure) { return unexpected(ErrorObject(failure)); }
    static ProfileFailure notFound() { return ProfileFailure(ProfileNotFoundFailure{}); }
    static ProfileFailure invalidConfig(std::optional<QString> message = std::nullopt,
                                        std::optional<ErrorObject> configOptionFailure = std::nullopt);
    static ProfileFailure cancelByUser() { return ProfileFailure(ProfileCancelByUserFailure{}); }

    const Variant& value() const { return _value; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&_value);
    }

    // Markers: invalid configuration and cancellation are part of normal use and never reported;
    // the catch-all member is judged by its error; "not found" carries no marker.
    bool isExpected() const;
    bool isUnexpected() const { return std::holds_alternative<ProfileUnexpectedFailure>(_value); }
    std::optional<ErrorObject> unexpectedError() const;

    // The title and detail shown for this failure.
    ErrorPair present(const TextLookup& texts) const;

    bool operator==(const ProfileFailure&) const = default;
    // "ProfileFailure.notFound()" and the like; absent fields print as null.
    QString toString() const;

private:
    Variant _value;
};

// Over the member and its fields, as equality.
size_t qHash(const ProfileFailure& failure, size_t seed = 0);

}  // namespace zarvo
