#pragma once

// Small helpers shared by the records of the option document: hashing over fields and the
// diagnostic text form, which never shows the user's secrets.

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string_view>

namespace zarvo {

inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The hash of one field: its `hash()` member, Qt's qHash or std::hash; an optional hashes its value.
template <class T>
std::size_t hashOf(const T& field) {
    if constexpr (requires { field.hash(); }) return field.hash();
    else if constexpr (requires { field.has_value(); *field; }) return field ? hashCombine(1, hashOf(*field)) : 0;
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

// "Name(" + the record's JSON + ")", with every non-empty license key, conduit pairing id and
// LAN-sharing password replaced by "***".
QString diagnosticText(std::string_view recordName, nlohmann::ordered_json json);

}  // namespace zarvo
