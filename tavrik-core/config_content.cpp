#include "config_content.h"

#include "share_links.h"
#include "text_codec.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tavrik_core {

using Json = nlohmann::ordered_json;

namespace {

bool isSkippedLine(std::string_view line) { return line.empty() || line.starts_with('#') || line.starts_with("//"); }

// The names of outbounds made from links, made unique in their order: names repeat often in
// shared lists, and the later ones get a number.
class LinkNames {
public:
    std::string unique(const std::string& name) {
        if (_names.insert(name).second) return name;
        // The next number to try per repeated name, so each line costs the same however often its
        // name has come before.
        int& n = _nextNumber.try_emplace(name, 2).first->second;
        std::string unique;
        do {
            unique = name + " " + std::to_string(n++);
        } while (_names.contains(unique));
        _names.insert(unique);
        return unique;
    }
    bool contains(const std::string& name) const { return _names.contains(name); }
    void reserve(std::size_t count) { _names.reserve(count); }

private:
    std::unordered_set<std::string> _names;
    std::unordered_map<std::string, int> _nextNumber;
};

// The tags given to outbounds that have none: "<type>-<n>", the next n per type that is not taken.
class TagNumbers {
public:
    template <class Taken>
    std::string next(const std::string& type, Taken taken) {
        int& n = _nextNumber.try_emplace(type, 1).first->second;
        std::string tag;
        do {
            tag = type + "-" + std::to_string(n++);
        } while (taken(tag));
        return tag;
    }

private:
    std::unordered_map<std::string, int> _nextNumber;
};

std::expected<Json, std::string> fromLinks(std::string_view text) {
    Json outbounds = Json::array();
    LinkNames names;
    int number = 0;
    for (const auto rawLine : splitLines(text)) {
        ++number;
        const auto line = trim(rawLine);
        if (isSkippedLine(line)) continue;
        auto outbound = parseShareLink(line);
        if (!outbound) return std::unexpected("line " + std::to_string(number) + ": " + outbound.error());
        if (auto name = (*outbound)["tag"].get<std::string>(); !name.empty()) (*outbound)["tag"] = names.unique(name);
        outbounds.push_back(std::move(*outbound));
    }
    if (outbounds.empty()) return std::unexpected("the content holds no links");
    return normaliseConfig(Json{{"outbounds", std::move(outbounds)}});
}

// What one pass of writing links out found.
struct LinksPass {
    std::size_t outbounds = 0;
    LinkNames names;
    // A tag made for an unnamed link turned out to be the name of a later link: the pass must run
    // again knowing every name.
    bool clash = false;
};

// `value` as `dump(2)` writes it nested `depth` spaces deep inside a larger document, appended to
// `out` with no text of its own in between.
void appendNested(std::string& out, const Json& value, unsigned depth) {
    out.append(depth, ' ');
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out), ' ');
    serializer.dump(value, true, false, 2, depth);
}

// The same text as `fromLinks(text)->dump(2)`, one outbound after the other. A link without a name
// gets a tag that no other outbound's name takes, and the names of later links are not known yet:
// `allNames`, when given, holds them all (from an earlier pass).
std::expected<LinksPass, std::string> writeLinks(std::string_view text, ConfigSink& sink, const LinkNames* allNames) {
    constexpr std::size_t kChunk = 1 << 20;
    LinksPass pass;
    TagNumbers numbers;
    std::unordered_set<std::string> made;
    const LinkNames& known = allNames ? *allNames : pass.names;
    const auto taken = [&](const std::string& tag) { return known.contains(tag) || made.contains(tag); };
    std::string buffer = "{\n  \"outbounds\": [";
    buffer.reserve(kChunk + (1 << 16));
    const auto lines = splitLines(text);
    pass.names.reserve(lines.size());
    int number = 0;
    for (const auto rawLine : lines) {
        ++number;
        const auto line = trim(rawLine);
        if (isSkippedLine(line)) continue;
        auto outbound = parseShareLink(line);
        if (!outbound) return std::unexpected("line " + std::to_string(number) + ": " + outbound.error());
        auto& tag = (*outbound)["tag"];
        if (const auto& name = tag.get_ref<const std::string&>(); !name.empty()) {
            tag = pass.names.unique(name);
        } else {
            auto fresh = numbers.next((*outbound)["type"].get_ref<const std::string&>(), taken);
            made.insert(fresh);
            tag = std::move(fresh);
        }
        buffer += pass.outbounds == 0 ? "\n" : ",\n";
        appendNested(buffer, *outbound, 4);
        ++pass.outbounds;
        if (buffer.size() >= kChunk) {
            sink.write(buffer);
            buffer.clear();
        }
    }
    if (pass.outbounds == 0) return std::unexpected("the content holds no links");
    buffer += "\n  ]\n}";
    sink.write(buffer);
    if (!allNames)
        pass.clash = std::any_of(made.begin(), made.end(), [&](const std::string& tag) { return pass.names.contains(tag); });
    return pass;
}

std::expected<std::size_t, std::string> writeLinksConfig(std::string_view text, ConfigSink& sink) {
    auto pass = writeLinks(text, sink, nullptr);
    if (!pass) return std::unexpected(pass.error());
    if (!pass->clash) return pass->outbounds;
    sink.restart();
    auto again = writeLinks(text, sink, &pass->names);
    if (!again) return std::unexpected(again.error());
    return again->outbounds;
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
    TagNumbers numbers;
    for (size_t i = 0; i < outbounds.size(); ++i) {
        auto& outbound = outbounds[i];
        if (!outbound.is_object() || !outbound.contains("type") || !outbound["type"].is_string())
            return std::unexpected("outbound " + std::to_string(i + 1) + " has no \"type\"");
        const auto type = outbound["type"].get<std::string>();
        std::string tag = outbound.contains("tag") && outbound["tag"].is_string() ? outbound["tag"].get<std::string>() : "";
        if (!tag.empty() && seen.contains(tag)) return std::unexpected("the outbound tag \"" + tag + "\" is used twice");
        if (tag.empty()) {
            tag = numbers.next(type, [&](const std::string& t) { return used.contains(t) || seen.contains(t); });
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

std::expected<std::size_t, std::string> writeNormalisedContent(std::string_view content, ConfigSink& sink) {
    const auto text = trim(content);
    if (!text.empty() && !text.starts_with('{') && isValidUtf8(text)) {
        if (looksLikeLinks(text)) return writeLinksConfig(text, sink);
        if (auto decoded = decodeBase64(text); decoded && isValidUtf8(*decoded) && looksLikeLinks(*decoded))
            return writeLinksConfig(*decoded, sink);
    }
    // A configuration JSON is one document already; the refusals are those of normaliseContent.
    auto config = normaliseContent(content);
    if (!config) return std::unexpected(config.error());
    sink.write(config->dump(2));
    return (*config)["outbounds"].size();
}

}  // namespace tavrik_core
