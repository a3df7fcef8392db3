#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tavrik_core {

// Turns raw profile content into the configuration the core runs: a configuration JSON object
// with "outbounds", a list of share links (one a line; empty lines and lines starting with "#" or
// "//" are skipped), or the Base64 of such a list. Outbound tags are made present and unique.
// Anything else is refused with a reason meant for the user.
std::expected<nlohmann::ordered_json, std::string> normaliseContent(std::string_view content);

// Where the configuration text goes as it is made.
class ConfigSink {
public:
    virtual ~ConfigSink() = default;
    virtual void write(std::string_view text) = 0;
    // Drops what was written so far: the text starts again from its beginning.
    virtual void restart() = 0;
};

// The text of `normaliseContent(content)->dump(2)`, written to `sink` as it is made; the answer is
// the number of outbounds. Share links become outbounds one at a time and leave as text at once,
// so a list of a hundred thousand links is never held as one document. After a refusal the sink
// holds an incomplete text, to be thrown away.
std::expected<std::size_t, std::string> writeNormalisedContent(std::string_view content, ConfigSink& sink);

// Checks a configuration object: "outbounds" must be a non-empty list of objects with a "type";
// tags are filled in where missing, and a tag used twice is refused.
std::expected<nlohmann::ordered_json, std::string> normaliseConfig(nlohmann::ordered_json config);

// Outbound types that carry traffic to a server (the rest are direct, block, DNS and groups).
bool isProxyType(const std::string& type);

}  // namespace tavrik_core
