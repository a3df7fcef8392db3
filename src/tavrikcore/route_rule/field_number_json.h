#pragma once

#include <QString>

#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace zarvo {

// The field-number JSON form of a protocol-buffer message: an object keyed by the decimal field
// numbers in ascending order, with bools, texts and numbers as they are, enumeration values as
// their numbers, lists as arrays and nested messages as objects of the same form. Fields that are
// not set and empty lists are left out.
//
// Reading merges into a message: single fields are replaced and lists appended to. It is lenient
// where exchanged rule lists need it and strict everywhere else:
// - a key that is a number of no field is ignored; a key that is not a decimal number fails;
// - unsigned numbers and enumeration values may also be decimal texts ("1");
// - a bool may also be "true", "false", 1 or 0;
// - an enumeration number the enumeration lacks leaves a single field as it was, and reads as the
//   enumeration's first value inside a list;
// - any other kind of value (null, a text where a list is due, a non-numeric text, a fraction, a
//   negative or too large unsigned number) fails the whole reading.
// Supported field types: bool, string, int32, uint32, enumerations and messages.
namespace field_number_json {

nlohmann::ordered_json write(const google::protobuf::Message& message);
// The compact text, with non-ASCII characters written as they are.
std::string writeText(const google::protobuf::Message& message);

std::expected<void, QString> merge(const nlohmann::ordered_json& json, google::protobuf::Message& message);
std::expected<void, QString> mergeText(std::string_view text, google::protobuf::Message& message);

}  // namespace field_number_json
}  // namespace zarvo
