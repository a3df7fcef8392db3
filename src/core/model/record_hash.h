#pragma once

// Hashing over the fields of a value record, consistent with its field-by-field equality.

#include "core/model/error_object.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <variant>

namespace zarvo {

inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The hash of one field: its `hash()` member, Qt's qHash or std::hash; an optional hashes its
// value, a set of variants the member it holds (with its index), a duration its count, an error
// object its text form (equal errors have equal texts), a JSON value its content.
template <class T>
std::size_t hashOf(const T& field) {
    if constexpr (requires { field.hash(); }) return field.hash();
    else if constexpr (requires { field.has_value(); *field; }) return field ? hashCombine(1, hashOf(*field)) : 0;
    else if constexpr (IsStdVariant<T>::value)
        return std::visit([&](const auto& member) { return hashCombine(field.index(), hashOf(member)); }, field);
    else if constexpr (requires { field.count(); typename T::period; }) return std::hash<decltype(field.count())>{}(field.count());
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) return std::hash<T>{}(field);
    else if constexpr (std::is_same_v<T, ErrorObject>) return static_cast<std::size_t>(qHash(field.toString()));
    else if constexpr (requires { qHash(field); }) return static_cast<std::size_t>(qHash(field));
    else return std::hash<T>{}(field);
}

// A hash over every given field, in order.
template <class... Fields>
std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = 0;
    ((seed = hashCombine(seed, hashOf(fields))), ...);
    return seed;
}

}  // namespace zarvo
