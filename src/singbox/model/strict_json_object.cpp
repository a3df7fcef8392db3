/*
 * Checks and converts single members of a JSON object, throwing a StrictJsonError that names the
 * dotted key at the first mismatch. The typed readers go through member, which rejects an absent
 * key, then test the JSON type before converting. The object holds a reference to the JSON, so the
 * document must outlive it.
 */
#include "singbox/model/strict_json_object.h"

#include "utils/interval_in_seconds_converter.h"

#include <cmath>
#include <limits>

namespace zarvo {

namespace {

std::string typeText(const nlohmann::ordered_json& value) { return value.type_name(); }

}  // namespace

StrictJsonObject::StrictJsonObject(const nlohmann::ordered_json& value, std::string path)
    : _value(value), _path(std::move(path)) {
    if (!_value.is_object()) {
        const std::string where = _path.empty() ? std::string("the option document") : "\"" + _path + "\"";
        throw StrictJsonError(where + " must be a JSON object, found " + typeText(_value));
    }
}

// Absent and null differ: an absent key fails here, while a null reaches the caller's type check,
// and optionalText accepts it.
const nlohmann::ordered_json& StrictJsonObject::member(std::string_view key) const {
    const auto it = _value.find(key);
    if (it == _value.end()) fail(key, "is missing");
    return *it;
}

// Returns a reference into the document, without a copy.
const std::string& StrictJsonObject::stringMember(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_string()) fail(key, "must be a string, found " + typeText(value));
    return value.get_ref<const std::string&>();
}

bool StrictJsonObject::boolean(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_boolean()) fail(key, "must be a boolean, found " + typeText(value));
    return value.get<bool>();
}

QString StrictJsonObject::text(std::string_view key) const { return QString::fromStdString(stringMember(key)); }

std::optional<QString> StrictJsonObject::optionalText(std::string_view key) const {
    const auto& value = member(key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) fail(key, "must be a string or null, found " + typeText(value));
    return QString::fromStdString(value.get_ref<const std::string&>());
}

qint64 StrictJsonObject::integer(std::string_view key) const {
    const auto& value = member(key);
    // Must come first: is_number_integer is also true for unsigned values, and 2^63 read as signed
    // would turn negative.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            fail(key, "is out of the integer range");
        return static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // Truncates toward zero: 9000.7 gives 9000 and -1.9 gives -1. The finite check is needed
        // for NaN, which would pass both comparisons.
        const double whole = std::trunc(value.get<double>());
        // 2^63 is the first double past the signed 64-bit range.
        if (!std::isfinite(whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
            fail(key, "is out of the integer range");
        return static_cast<qint64>(whole);
    }
    fail(key, "must be a number, found " + typeText(value));
}

std::chrono::microseconds StrictJsonObject::seconds(std::string_view key) const {
    // The limit is tighter than in integer(): 9223372036855 fits there but exceeds 64 bits as
    // microseconds.
    auto interval = IntervalInSecondsConverter::fromSeconds<std::chrono::microseconds>(integer(key));
    if (!interval) fail(key, "is out of the interval range");
    return *interval;
}

OptionalRange StrictJsonObject::range(std::string_view key) const {
    const std::string& value = stringMember(key);
    auto parsed = OptionalRangeJsonConverter::fromJson(QString::fromStdString(value));
    if (!parsed) fail(key, "is no range: " + parsed.error().toStdString());
    return *parsed;
}

const nlohmann::ordered_json& StrictJsonObject::object(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_object()) fail(key, "must be a JSON object, found " + typeText(value));
    return value;
}

// Passes the joined key on, so errors deeper down carry the full path.
StrictJsonObject StrictJsonObject::nested(std::string_view key) const { return StrictJsonObject(object(key), dotted(key)); }

std::string StrictJsonObject::dotted(std::string_view key) const {
    return _path.empty() ? std::string(key) : _path + "." + std::string(key);
}

// Being noreturn, it lets the value-returning readers end on it without a return.
void StrictJsonObject::fail(std::string_view key, const std::string& what) const {
    throw StrictJsonError("\"" + dotted(key) + "\" " + what);
}

}  // namespace zarvo
