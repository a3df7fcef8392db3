/*
 * Converts protocol-buffer messages to and from JSON keyed by field number, using reflection so
 * that no concrete message type is named. Writing walks the set fields in number order and
 * recurses through writeValue. Reading walks the JSON's own keys, finds each field by its number
 * and lets readValue convert and store the value, going back into merge for nested messages.
 * Reading stops at the first error and leaves what was merged before it in the message, so a
 * caller must be ready to throw that message away.
 */
#include "tavrikcore/route_rule/field_number_json.h"

#include "utils/json_depth.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zarvo::field_number_json {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using Json = nlohmann::ordered_json;

namespace {

// A descriptor lists its fields in declaration order, which need not follow their numbers. The
// JSON object keeps insertion order, so the order made here is the order in the written text.
std::vector<const FieldDescriptor*> fieldsByNumber(const Descriptor* descriptor) {
    std::vector<const FieldDescriptor*> fields;
    for (int i = 0; i < descriptor->field_count(); ++i) fields.push_back(descriptor->field(i));
    std::sort(fields.begin(), fields.end(),
              [](const FieldDescriptor* a, const FieldDescriptor* b) { return a->number() < b->number(); });
    return fields;
}

// `index` picks the element of a list field and is ignored for a single field, for which write
// passes -1. The getter must match both the field's C++ type and whether it is repeated, because
// reflection treats a mismatch as a fatal error.
Json writeValue(const Message& message, const FieldDescriptor* field, int index) {
    const Reflection* r = message.GetReflection();
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
        return repeated ? r->GetRepeatedBool(message, field, index) : r->GetBool(message, field);
    case FieldDescriptor::CPPTYPE_STRING:
        return repeated ? r->GetRepeatedString(message, field, index) : r->GetString(message, field);
    case FieldDescriptor::CPPTYPE_INT32:
        return repeated ? r->GetRepeatedInt32(message, field, index) : r->GetInt32(message, field);
    case FieldDescriptor::CPPTYPE_UINT32:
        return repeated ? r->GetRepeatedUInt32(message, field, index) : r->GetUInt32(message, field);
    // These getters give the plain number, so a number the enumeration does not know is still
    // written as it is.
    case FieldDescriptor::CPPTYPE_ENUM:
        return repeated ? r->GetRepeatedEnumValue(message, field, index) : r->GetEnumValue(message, field);
    case FieldDescriptor::CPPTYPE_MESSAGE:
        return write(repeated ? r->GetRepeatedMessage(message, field, index) : r->GetMessage(message, field));
    default:
        return nullptr;  // not used by the messages written in this form
    }
}

QString fieldError(const FieldDescriptor* field, const QString& what) {
    return QStringLiteral("field %1 (%2): %3")
        .arg(field->number())
        .arg(QString::fromStdString(field->full_name()), what);
}

// An integer given as a JSON number or as a decimal text; nothing for any other value.
std::optional<std::int64_t> integerOf(const Json& value) {
    // The unsigned test must come first, because the library counts an unsigned number as an
    // integer too. Without it 9223372036854775808 would be read as a negative number; here it
    // gives nothing.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // The whole text must be a number: "-12" gives -12, while "12a" stops before the end, "+5"
        // and " 5" do not begin with a number, and a value beyond 64 bits reports an error, so
        // those give nothing.
        std::int64_t v = 0;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, v);
        if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// Texts must match exactly, so "True" gives nothing, and so does the text "1": 0 and 1 count only
// as JSON numbers.
std::optional<bool> boolOf(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "true") return true;
        if (text == "false") return false;
        return std::nullopt;
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // An unsigned number above the signed range turns negative here, so it cannot pass for 0
        // or 1.
        const auto v = value.get<std::int64_t>();
        if (v == 0 || v == 1) return v == 1;
    }
    return std::nullopt;
}

// Sets a single field or appends to a list field.
std::expected<void, QString> readValue(const Json& value, const FieldDescriptor* field, Message& message) {
    const Reflection* r = message.GetReflection();
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL: {
        const auto v = boolOf(value);
        if (!v) return std::unexpected(fieldError(field, QStringLiteral("expected a bool")));
        repeated ? r->AddBool(&message, field, *v) : r->SetBool(&message, field, *v);
        return {};
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        if (!value.is_string()) return std::unexpected(fieldError(field, QStringLiteral("expected a text")));
        const auto& v = value.get_ref<const std::string&>();
        repeated ? r->AddString(&message, field, v) : r->SetString(&message, field, v);
        return {};
    }
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_UINT32: {
        const auto v = integerOf(value);
        const bool isSigned = field->cpp_type() == FieldDescriptor::CPPTYPE_INT32;
        // The bounds are compared as 64-bit values before narrowing. For uint32, 4294967295
        // passes, while 4294967296 and -1 fail instead of wrapping around.
        const std::int64_t lowest = isSigned ? std::numeric_limits<std::int32_t>::min() : 0;
        const std::int64_t highest =
            isSigned ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::uint32_t>::max();
        if (!v || *v < lowest || *v > highest)
            return std::unexpected(fieldError(field, QStringLiteral("expected a whole number in range")));
        if (isSigned) {
            repeated ? r->AddInt32(&message, field, static_cast<std::int32_t>(*v))
                     : r->SetInt32(&message, field, static_cast<std::int32_t>(*v));
        } else {
            repeated ? r->AddUInt32(&message, field, static_cast<std::uint32_t>(*v))
                     : r->SetUInt32(&message, field, static_cast<std::uint32_t>(*v));
        }
        return {};
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
        const auto v = integerOf(value);
        if (!v) return std::unexpected(fieldError(field, QStringLiteral("expected an enumeration number")));
        const EnumDescriptor* type = field->enum_type();
        // The range test must come before the cast, or 4294967297 would wrap to 1 and could match
        // a known value.
        const bool known = *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max() &&
                           type->FindValueByNumber(static_cast<int>(*v)) != nullptr;
        // An unknown number still takes its place in a list, so later elements keep their
        // positions. For a single field no setter runs, so a field that was unset stays unset.
        if (repeated) {
            r->AddEnumValue(&message, field, known ? static_cast<int>(*v) : type->value(0)->number());
        } else if (known) {
            r->SetEnumValue(&message, field, static_cast<int>(*v));
        }
        return {};
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
        // A single nested message is merged into, not replaced: its other fields keep their
        // values. MutableMessage also marks the field as set, so an empty object {} is enough to
        // make it present.
        Message* nested = repeated ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
        return merge(value, *nested);
    }
    default:
        return std::unexpected(fieldError(field, QStringLiteral("unsupported field type")));
    }
}

// Signs and spaces are refused, but leading zeros pass, so "007" names field 7.
bool isDecimalKey(const std::string& key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Json write(const Message& message) {
    Json out = Json::object();
    const Reflection* r = message.GetReflection();
    for (const FieldDescriptor* field : fieldsByNumber(message.GetDescriptor())) {
        const auto key = std::to_string(field->number());
        if (field->is_repeated()) {
            const int size = r->FieldSize(message, field);
            if (size == 0) continue;
            Json list = Json::array();
            for (int i = 0; i < size; ++i) list.push_back(writeValue(message, field, i));
            out[key] = std::move(list);
        } else if (r->HasField(message, field)) {
            // A field that tracks presence counts as set even when it holds its default, so an
            // explicit false is written.
            out[key] = writeValue(message, field, -1);
        }
    }
    return out;
}

std::string writeText(const Message& message) {
    // Text that is not valid UTF-8 gets replacement characters, where the default handling would
    // throw.
    return write(message).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<void, QString> merge(const Json& json, Message& message) {
    if (!json.is_object())
        return std::unexpected(QStringLiteral("%1: expected a JSON object")
                                   .arg(QString::fromStdString(message.GetDescriptor()->full_name())));
    const Descriptor* descriptor = message.GetDescriptor();
    for (const auto& [key, value] : json.items()) {
        if (!isDecimalKey(key))
            return std::unexpected(QStringLiteral("%1: key \"%2\" is not a field number")
                                       .arg(QString::fromStdString(descriptor->full_name()),
                                            QString::fromStdString(key)));
        // Nine digits are at most 999999999, which fits an int, so std::stoi below cannot throw.
        // Leading zeros count towards the length, so "0000000001" is skipped as well.
        if (key.size() > 9) continue;  // beyond any field number
        const FieldDescriptor* field = descriptor->FindFieldByNumber(std::stoi(key));
        if (!field) continue;
        if (field->is_repeated()) {
            if (!value.is_array()) return std::unexpected(fieldError(field, QStringLiteral("expected a list")));
            // Elements are appended one at a time, so an empty array changes nothing and does not
            // clear a list filled earlier.
            for (const auto& element : value) {
                if (auto ok = readValue(element, field, message); !ok) return ok;
            }
        } else if (auto ok = readValue(value, field, message); !ok) {
            return ok;
        }
    }
    return {};
}

std::expected<void, QString> mergeText(std::string_view text, Message& message) {
    // The nesting is checked on the raw text, so a text over the limit is refused before a JSON
    // tree is built from it.
    if (jsonNestsDeeperThan(text))
        return std::unexpected(QStringLiteral("the rule ") + QString::fromStdString(jsonTooDeepText()));
    // The last argument turns parse exceptions off. Malformed text, an empty one included, comes
    // back as a discarded value and becomes an error result.
    const auto json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return std::unexpected(QStringLiteral("not valid JSON"));
    return merge(json, message);
}

}  // namespace zarvo::field_number_json
