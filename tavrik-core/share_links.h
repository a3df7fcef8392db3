#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace tavrik_core {

// One share link of the schemes vless, vmess, trojan, ss, hysteria2 (hy2), tuic and wireguard as
// an outbound object of the configuration. Its "tag" is the link's name, or empty when it has
// none. A link that lacks what its scheme needs (host, port, credentials) is refused with a reason.
std::expected<nlohmann::ordered_json, std::string> parseShareLink(std::string_view link);

}  // namespace tavrik_core
