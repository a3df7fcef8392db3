#include "config_content.h"

#include "share_links.h"
#include "text_codec.h"

#include <set>
#include <unordered_map>

namespace tavrik_core {

using Json = nlohmann::ordered_json;

namespace {

bool isSkippedLine(std::string_view line) { return line.empty() || line.starts_with('#') || line.starts_with("//"); }

std::expected<Json, std::string> fromLinks(std::string_view text) {
    Json outbounds = Json::array();
    std::set<std::string> names;
    // The next number to try per repeated name, so each line costs the same however often its
    // name has come before.
    std::unordered_map<std::string, int> nextNumber;
    int number = 0;
    for (const auto rawLine : splitLines(text)) {
        ++number;
        const auto line = trim(rawLine);
        if (isSkippedLine(line)) continue;
        auto outbound = parseShareLink(line);
        if (!outbound) return std::unexpected("line " + std::to_string(number) + ": " + outbound.error());
        // Names repeat often in shared lists: the later ones get a number.
        if (auto name = (*outbound)["tag"].get<std::string>(); !name.empty()) {
            std::string unique = name;
            if (names.contains(unique)) {
                int& n = nextNumber.try_emplace(name, 2).first->second;
                do {
                    unique = name + " " + std::to_string(n++);
                } while (names.contains(unique));
            }
            names.insert(unique);
            (*outbound)["tag"] = unique;
        }
        outbounds.push_back(std::move(*outbound));
    }
    if (outbounds.empty()) return std::unexpected("the content holds no links");
    return normaliseConfig(Json{{"outbounds", std::move(outbounds)}});
}

bool looksLikeLinks(std::string_view text) { return text.find("://") != std::string_view::npos; }

}  // namespace

bool isProxyType(const std::string& type) {
    static const std::set<std::string> kNonProxy{"direct", "block", "dns", "selector", "urltest"};
    return !kNonProxy.contains(type);
}

std::expected<Json, std::string> normaliseConfig(Json config) {
    if (!config.is_object()) return std::unexpected("the configuration is not a JSON object");
    if (!config.contains("outbounds") || !config["outbounds"].is_array())
        return std::unexpected("the configuration has no \"outbounds\" list");
    auto& outbounds = config["outbounds"];
    if (outbounds.empty()) return std::unexpected("the configuration has no outbounds");
    std::set<std::string> used;
    for (const auto& outbound : outbounds) {
        if (outbound.is_object() && outbound.contains("tag") && outbound["tag"].is_string())
            used.insert(outbound["tag"].get<std::string>());
    }
    std::set<std::string> seen;
    std::unordered_map<std::string, int> nextNumber;  // per type, as in fromLinks
    for (size_t i = 0; i < outbounds.size(); ++i) {
        auto& outbound = outbounds[i];
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string())
            return std::unexpected("outbound " + std::to_string(i + 1) + " has no \"type\"");
        const auto type = outbound["type"].get<std::string>();
        std::string tag = outbound.contains("tag") && outbound["tag"].is_string() ? outbound["tag"].get<std::string>() : "";
        if (!tag.empty() && seen.contains(tag)) return std::unexpected("the outbound tag \"" + tag + "\" is used twice");
        if (tag.empty()) {
            int& n = nextNumber.try_emplace(type, 1).first->second;
            do {
                tag = type + "-" + std::to_string(n++);
            } while (used.contains(tag) || seen.contains(tag));
            outbound["tag"] = tag;
        }
        seen.insert(tag);
    }
    return config;
}

std::expected<Json, std::string> normaliseContent(std::string_view content) {
    const auto text = trim(content);
    if (text.empty()) return std::unexpected("the content is empty");
    if (!isValidUtf8(text)) return std::unexpected("the content is not text");
    if (text.starts_with('{')) {
        if (nestsDeeperThan(text, kMaxJsonDepth))
            return std::unexpected("the configuration nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        auto config = Json::parse(text, nullptr, false);
        if (config.is_discarded()) return std::unexpected("the configuration is not valid JSON");
        return normaliseConfig(std::move(config));
    }
    if (looksLikeLinks(text)) return fromLinks(text);
    if (auto decoded = decodeBase64(text); decoded && isValidUtf8(*decoded) && looksLikeLinks(*decoded))
        return fromLinks(*decoded);
    return std::unexpected("unrecognised content: expected a configuration JSON, share links or their Base64");
}

}  // namespace tavrik_core
