#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>

namespace zarvo {

// A JSON object held read-only and shared between copies. Two maps are equal when they hold the
// same keys with deeply equal values, whatever the order of the keys; lists compare in order.
class ReadOnlyJsonMap {
public:
    // The empty object.
    ReadOnlyJsonMap();
    // `value` must be a JSON object; anything else is taken as the empty object.
    explicit ReadOnlyJsonMap(nlohmann::ordered_json value);

    const nlohmann::ordered_json& json() const { return *_value; }

    bool operator==(const ReadOnlyJsonMap& other) const;
    // Agrees with ==: equal maps hash alike whatever their key order.
    std::size_t hash() const;

private:
    std::shared_ptr<const nlohmann::ordered_json> _value;
};

// Deep equality of two JSON values: objects as maps (key order ignored), lists in order, numbers
// by value (1 equals 1.0).
bool jsonDeepEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
// A hash that agrees with jsonDeepEquals.
std::size_t jsonDeepHash(const nlohmann::ordered_json& value);

}  // namespace zarvo
