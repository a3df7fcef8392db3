#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace tavrik_core {

// Turns raw profile content into the configuration the core runs: a configuration JSON object
// with "outbounds", a list of share links (one a line; empty lines and lines starting with "#" or
// "//" are skipped), or the Base64 of such a list. Outbound tags are made present and unique.
// Anything else is refused with a reason meant for the user.
std::expected<nlohmann::ordered_json, std::string> normaliseContent(std::string_view content);

// Checks a configuration object: "outbounds" must be a non-empty list of objects with a "type";
// tags are filled in where missing, and a tag used twice is refused.
std::expected<nlohmann::ordered_json, std::string> normaliseConfig(nlohmann::ordered_json config);

// Outbound types that carry traffic to a server (the rest are direct, block, DNS and groups).
bool isProxyType(const std::string& type);

}  // namespace tavrik_core
