/*
 * Converts routing rules between message objects and their outside forms. The binary form goes
 * through protobuf's own serializer and the field-number form through field_number_json, which
 * both follow the message's descriptor. The proto3 form is put together by hand in ruleJson and
 * wrapped by rulesJson, so a field added to the rule message appears there only once ruleJson gets
 * a line for it. The functions share no state and can be called in any order.
 */
#include "tavrikcore/route_rule/route_rule_codec.h"

#include "tavrikcore/route_rule/field_number_json.h"

#include <utility>

namespace zarvo::route_rule_codec {

namespace {

// An enumeration value by its name; a number the enumeration does not know stays a number, as
// the protocol's JSON printer writes it.
template <class E>
nlohmann::ordered_json enumJson(E value, const std::string& (*nameOf)(E), bool (*isValid)(int)) {
    // The check comes before the name lookup because the generated name function gives an empty
    // text for a number it does not know.
    const int number = static_cast<int>(value);
    if (!isValid(number)) return number;
    return nameOf(value);
}

nlohmann::ordered_json outboundJson(int value) {
    return enumJson(static_cast<config::Outbound>(value), &config::Outbound_Name<config::Outbound>, &config::Outbound_IsValid);
}

nlohmann::ordered_json networkJson(int value) {
    return enumJson(static_cast<config::Network>(value), &config::Network_Name<config::Network>, &config::Network_IsValid);
}

nlohmann::ordered_json protocolJson(int value) {
    return enumJson(static_cast<config::Protocol>(value), &config::Protocol_Name<config::Protocol>, &config::Protocol_IsValid);
}

void putTexts(nlohmann::ordered_json& object, const char* key, const google::protobuf::RepeatedPtrField<std::string>& texts) {
    // Indexing the object below would create the key, so the empty list has to leave before that.
    if (texts.empty()) return;
    // An ordered object keeps its entries in a vector, so this reference is good only until
    // another key is added to the object.
    auto& list = object[key] = nlohmann::ordered_json::array();
    for (const auto& text : texts) list.push_back(text);
}

// Written field by field in field-number order, with the field names as keys: the same text the
// protocol's JSON printer gives (set fields only, empty lists left out), without printing and
// parsing it again.
nlohmann::ordered_json ruleJson(const config::Rule& rule) {
    auto object = nlohmann::ordered_json::object();
    // An explicit 0 or false counts as set and is written. The order of the lines below is the
    // order of the keys in the output.
    if (rule.has_list_order()) object["list_order"] = rule.list_order();
    if (rule.has_enabled()) object["enabled"] = rule.enabled();
    if (rule.has_name()) object["name"] = rule.name();
    if (rule.has_outbound()) object["outbound"] = outboundJson(rule.outbound());
    putTexts(object, "rule_set", rule.rule_set());
    putTexts(object, "package_name", rule.package_name());
    putTexts(object, "process_name", rule.process_name());
    putTexts(object, "process_path", rule.process_path());
    if (rule.has_network()) object["network"] = networkJson(rule.network());
    putTexts(object, "port_range", rule.port_range());
    putTexts(object, "source_port_range", rule.source_port_range());
    if (!rule.protocol().empty()) {
        auto& list = object["protocol"] = nlohmann::ordered_json::array();
        // A repeated enumeration field holds plain ints, so a protocol number without a name gets
        // this far and is written as a number.
        for (const int protocol : rule.protocol()) list.push_back(protocolJson(protocol));
    }
    putTexts(object, "ip_cidr", rule.ip_cidr());
    putTexts(object, "source_ip_cidr", rule.source_ip_cidr());
    putTexts(object, "domain", rule.domain());
    putTexts(object, "domain_suffix", rule.domain_suffix());
    putTexts(object, "domain_keyword", rule.domain_keyword());
    putTexts(object, "domain_regex", rule.domain_regex());
    return object;
}

template <class M>
std::expected<M, QString> fromFieldNumberJson(std::string_view text) {
    // Reading starts from an empty message, which is dropped on failure, so a half-merged one is
    // not returned.
    M message;
    if (auto merged = field_number_json::mergeText(text, message); !merged) return std::unexpected(merged.error());
    return message;
}

// Needs only empty, size and iteration, which lets a vector of rules and the message's repeated
// field share it.
template <class Rules>
nlohmann::ordered_json rulesJson(const Rules& rules) {
    auto object = nlohmann::ordered_json::object();
    if (rules.empty()) return object;
    nlohmann::ordered_json::array_t list;
    list.reserve(static_cast<std::size_t>(rules.size()));
    for (const auto& rule : rules) list.push_back(ruleJson(rule));
    object["rules"] = std::move(list);
    return object;
}

}  // namespace

// The length is passed along with the data because wire bytes may contain zeros, which would
// otherwise end the array early.
QByteArray toBuffer(const config::RouteRule& routeRule) {
    const std::string bytes = routeRule.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::expected<config::RouteRule, QString> fromBuffer(QByteArrayView bytes) {
    config::RouteRule routeRule;
    // Zero bytes are the wire form of an empty message, so an empty view reads as a route rule
    // without rules.
    if (!routeRule.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
        return std::unexpected(QStringLiteral("invalid route rule data"));
    return routeRule;
}

std::string toFieldNumberJson(const config::RouteRule& routeRule) { return field_number_json::writeText(routeRule); }

std::string toFieldNumberJson(const config::Rule& rule) { return field_number_json::writeText(rule); }

std::expected<config::RouteRule, QString> routeRuleFromJson(std::string_view text) {
    return fromFieldNumberJson<config::RouteRule>(text);
}

std::expected<config::Rule, QString> ruleFromJson(std::string_view text) {
    return fromFieldNumberJson<config::Rule>(text);
}

nlohmann::ordered_json toProto3Json(const std::vector<config::Rule>& rules) { return rulesJson(rules); }

nlohmann::ordered_json toProto3Json(const config::RouteRule& routeRule) { return rulesJson(routeRule.rules()); }

// Gives the bare rule object, without the "rules" key that the two overloads above put around a
// list.
nlohmann::ordered_json toProto3Json(const config::Rule& rule) { return ruleJson(rule); }

std::optional<config::Protocol> protocolValueOf(int number) {
    // The check comes before the cast, so a number without a name is not turned into an
    // enumeration value.
    if (!config::Protocol_IsValid(number)) return std::nullopt;
    return static_cast<config::Protocol>(number);
}

}  // namespace zarvo::route_rule_codec
