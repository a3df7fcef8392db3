#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik_core {

std::string_view trim(std::string_view text);
std::vector<std::string_view> splitLines(std::string_view text);
std::vector<std::string> split(std::string_view text, char separator);

// Standard or URL-safe Base64, padding optional, white space ignored; nothing when invalid.
std::optional<std::string> decodeBase64(std::string_view text);
// %XX sequences decoded; "+" is kept as it is. Nothing when a sequence is malformed.
std::optional<std::string> percentDecode(std::string_view text);
bool isValidUtf8(std::string_view text);
// Whether a JSON text nests arrays and objects deeper than `limit` (brackets inside strings do
// not count). One pass over the text, nothing allocated, so it runs before any parse.
bool nestsDeeperThan(std::string_view json, int limit);
// How deep a document from outside may nest; real configurations stay far below it.
inline constexpr int kMaxJsonDepth = 64;

}  // namespace tavrik_core
