#pragma once

// The JSON editor's texts of a document: the indented text of its text mode, the value a typed
// field stands for, and the one-line summaries of the tree's rows.

#include <QString>

#include <nlohmann/json.hpp>

namespace zarvo::json_editor {

using Json = nlohmann::ordered_json;

// The text mode's form: two spaces per level, a nested object or list starting on its key's line
// after its own indentation, texts as JSON string literals, numbers in their shortest form (whole
// reals with ".0").
QString textForm(const Json& value);

// What a typed value stands for, once trimmed: a decimal integer, a hexadecimal integer ("0x10"),
// or a decimal real with optional fraction and exponent, when it reads as a finite number; else
// the text ("NaN", "Infinity" and "1e999" stay text).
Json valueFromText(const QString& typed);

// The text a scalar shows in its field: texts unquoted, numbers and truth values as JSON, null.
QString scalarText(const Json& value);

}  // namespace zarvo::json_editor
