#pragma once

// The shared markers of failure values. Each area declares a closed set of failures (a class over
// a std::variant of small structs); the members carry these markers either by deriving from the
// tag types below or, for a whole set, through methods of the same meaning:
//   ErrorPair present(const TextLookup&) const   every failure: its localised title and detail
//   bool isExpected() const                      part of normal use: never reported
//   bool isExpectedMeasured() const              expected but counted: reported as breadcrumbs only
//   bool isUnexpected() const                    the set's catch-all member
//   std::optional<ErrorObject> unexpectedError() the error the catch-all member wraps, if any

#include "core/model/text_lookup.h"

#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>

namespace zarvo {

// A failure as the user sees it: a localised title (`type`) and an optional detail (`message`).
struct ErrorPair {
    QString type;
    std::optional<QString> message;

    bool operator==(const ErrorPair&) const = default;
    // "ErrorPair(type: ..., message: ...)"; an absent message prints as null.
    QString toString() const;
};

// Tag: a failure that is part of normal use (the user cancelled, the service is not running).
struct ExpectedFailure {
    bool operator==(const ExpectedFailure&) const = default;
};

// Tag: a failure that is expected but counted (a missing permission, an invalid configuration at
// connect): error reporting keeps it as a breadcrumb and never sends it as an event.
struct ExpectedMeasuredFailure {
    bool operator==(const ExpectedMeasuredFailure&) const = default;
};

// A failure that presents itself: `present(texts)` gives a record with a title `type` and an
// optional detail `message` (an ErrorPair or a record of the same shape).
template <class T>
concept PresentableFailure = requires(const T& failure, const TextLookup& texts) {
    { failure.present(texts).type } -> std::convertible_to<QString>;
    { failure.present(texts).message } -> std::convertible_to<std::optional<QString>>;
};

template <PresentableFailure T>
ErrorPair presentFailure(const T& failure, const TextLookup& texts) {
    auto presented = failure.present(texts);
    return ErrorPair{QString(presented.type), std::optional<QString>(presented.message)};
}

template <class T>
bool isExpectedFailure(const T& value) {
    if constexpr (requires { { value.isExpected() } -> std::convertible_to<bool>; })
        return value.isExpected();
    else
        return std::is_base_of_v<ExpectedFailure, T>;
}

template <class T>
bool isExpectedMeasuredFailure(const T& value) {
    if constexpr (requires { { value.isExpectedMeasured() } -> std::convertible_to<bool>; })
        return value.isExpectedMeasured();
    else
        return std::is_base_of_v<ExpectedMeasuredFailure, T>;
}

template <class T>
bool isUnexpectedFailure(const T& value) {
    if constexpr (requires { { value.isUnexpected() } -> std::convertible_to<bool>; })
        return value.isUnexpected();
    else
        return false;
}

}  // namespace zarvo
