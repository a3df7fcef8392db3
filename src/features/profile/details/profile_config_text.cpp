/*
 * Cuts a configuration down to the outbounds and endpoints that can be edited, and puts the edited
 * lists back into the full document. Both directions parse into ordered JSON, so keys keep their
 * order, and both ask isEditableOutbound which outbounds count; that shared test lets the merge
 * find the slots the reduction took its entries from. A refusal travels back as the unexpected
 * side with its reason, and no state is kept between calls.
 */
#include "features/profile/details/profile_config_text.h"

#include "utils/json_depth.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace zarvo {

namespace {

using Json = nlohmann::ordered_json;

std::expected<Json, QString> parse(const QString& text) {
    const std::string utf8 = text.toStdString();
    // The depth is checked on the raw text, so a document nested too deeply is refused before the
    // parser runs.
    if (jsonNestsDeeperThan(utf8)) return std::unexpected(QStringLiteral("the configuration ") + QString::fromStdString(jsonTooDeepText()));
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    Json document = Json::parse(utf8, nullptr, false);
    if (document.is_discarded()) return std::unexpected(QStringLiteral("the configuration is not JSON"));
    return document;
}

bool isOneOf(const Json& value, std::initializer_list<std::string_view> names) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    for (auto name : names)
        if (text == name) return true;
    return false;
}

// Whether the page shows this outbound: an object that carries traffic.
bool isEditableOutbound(const Json& outbound) {
    if (!outbound.is_object() || !outbound.contains("type")) return false;
    if (isOneOf(outbound["type"], {"selector", "urltest", "dns", "block"})) return false;
    const auto tag = outbound.find("tag");
    // An outbound without a "tag", or with one that is not a string, still counts as editable.
    return tag == outbound.end() || !isOneOf(*tag, {"direct", "bypass", "direct-fragment"});
}

std::expected<Json, QString> endpointsOf(const Json& document) {
    const auto endpoints = document.find("endpoints");
    if (endpoints == document.end() || endpoints->is_null()) return Json::array();
    // A wrong type is an error here, while listOrEmpty takes it for an empty list.
    if (!endpoints->is_array()) return std::unexpected(QStringLiteral("\"endpoints\" is not a list"));
    return *endpoints;
}

Json listOrEmpty(const Json& document, const char* key) {
    const auto found = document.find(key);
    return found != document.end() && found->is_array() ? *found : Json::array();
}

}  // namespace

std::expected<QString, QString> reduceProfileConfig(const QString& text) {
    auto document = parse(text);
    if (!document) return std::unexpected(document.error());
    if (!document->is_object()) return std::unexpected(QStringLiteral("the configuration is not a JSON object"));
    Json outbounds = Json::array();
    for (const auto& outbound : listOrEmpty(*document, "outbounds"))
        if (isEditableOutbound(outbound)) outbounds.push_back(outbound);
    auto endpoints = endpointsOf(*document);
    if (!endpoints) return std::unexpected(endpoints.error());
    const std::string reduced = "{\"outbounds\": " + outbounds.dump() + ",\"endpoints\":" + endpoints->dump() + " }";
    return QString::fromStdString(reduced);
}

std::expected<QString, QString> mergeEditedProfileConfig(const QString& stored, const QString& edited) {
    auto target = parse(stored);
    if (!target) return std::unexpected(target.error());
    auto source = parse(edited);
    if (!source) return std::unexpected(source.error());
    if (!target->is_object() || !source->is_object())
        return std::unexpected(QStringLiteral("the configuration is not a JSON object"));

    const Json editedOutbounds = listOrEmpty(*source, "outbounds");
    Json merged = Json::array();
    std::size_t next = 0;
    std::size_t lastSlot = 0;
    for (const auto& outbound : listOrEmpty(*target, "outbounds")) {
        if (!isEditableOutbound(outbound)) {
            merged.push_back(outbound);
            continue;
        }
        // When the edited list has run out, the stored outbound is dropped and its slot closes up.
        if (next < editedOutbounds.size()) merged.push_back(editedOutbounds[next++]);
        lastSlot = merged.size();
    }
    // No slot was found, so the edited outbounds go to the end.
    if (lastSlot == 0) lastSlot = merged.size();
    // Stored [selector, A, direct, B, block] with edited [X, Y, Z] has become [selector, X,
    // direct, Y, block] with lastSlot 4, so Z goes in at index 4, before the block outbound. Both
    // counters advance together, which keeps further ones in their edited order.
    for (; next < editedOutbounds.size(); ++next, ++lastSlot)
        merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(lastSlot), editedOutbounds[next]);
    (*target)["outbounds"] = std::move(merged);
    (*target)["endpoints"] = listOrEmpty(*source, "endpoints");
    // A key missing from the edited text is not removed from the stored document; one present in
    // both takes the edited value.
    for (const auto& [key, value] : source->items())
        if (key != "outbounds" && key != "endpoints") (*target)[key] = value;
    return QString::fromStdString(target->dump(2));
}

}  // namespace zarvo
