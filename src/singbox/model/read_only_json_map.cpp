/*
 * Holds a JSON object behind a shared pointer and compares and hashes JSON by content. Equality
 * and hash walk the value with the same rules, ignoring key order in objects and keeping it in
 * lists. A change to what jsonDeepEquals accepts needs a matching change in jsonDeepHash.
 */
#include "singbox/model/read_only_json_map.h"

#include <functional>
#include <string>

namespace zarvo {

namespace {

// Maps constructed empty share this one instance, so two of them compare equal at the pointer
// test.
const std::shared_ptr<const nlohmann::ordered_json>& emptyObject() {
    static const auto empty = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object());
    return empty;
}

// Not symmetric: the seed is shifted and the value is not, so the order of list items affects the
// result.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

ReadOnlyJsonMap::ReadOnlyJsonMap() : _value(emptyObject()) {}

ReadOnlyJsonMap::ReadOnlyJsonMap(nlohmann::ordered_json value)
    : _value(value.is_object() && !value.empty() ? std::make_shared<const nlohmann::ordered_json>(std::move(value))
                                                 : emptyObject()) {}

bool ReadOnlyJsonMap::operator==(const ReadOnlyJsonMap& other) const {
    // Copies share one pointer and skip the deep walk.
    return _value == other._value || jsonDeepEquals(*_value, *other._value);
}

std::size_t ReadOnlyJsonMap::hash() const { return jsonDeepHash(*_value); }

bool jsonDeepEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    if (a.is_object() && b.is_object()) {
        // Keys are unique within an object, so equal sizes plus finding each key of a in b means
        // that the key sets match.
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items()) {
            const auto it = b.find(key);
            if (it == b.end() || !jsonDeepEquals(value, *it)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonDeepEquals(a[i], b[i])) return false;
        return true;
    }
    // Reached by scalars and by values of different types; the library's == compares integers with
    // floats by value.
    return a == b;
}

std::size_t jsonDeepHash(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        // A sum of the entries' hashes does not depend on their order.
        std::size_t sum = 0;
        for (const auto& [key, member] : value.items())
            sum += combine(std::hash<std::string>{}(key), jsonDeepHash(member));
        return combine(0x6f626a, sum);
    }
    case nlohmann::ordered_json::value_t::array: {
        std::size_t seed = 0x617272;
        for (const auto& item : value) seed = combine(seed, jsonDeepHash(item));
        return seed;
    }
    case nlohmann::ordered_json::value_t::string:
        return std::hash<std::string>{}(value.get_ref<const std::string&>());
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>() ? 0x74 : 0x66;
    // Large integers that round to the same double collide, which a hash may do.
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
        // Numbers equal by value hash alike, whatever their kind.
        return std::hash<double>{}(value.get<double>());
    default:
        return 0;
    }
}

}  // namespace zarvo
