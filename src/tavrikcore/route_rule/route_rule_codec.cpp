#include "tavrikcore/route_rule/route_rule_codec.h"

#include "tavrikcore/route_rule/field_number_json.h"

#include <google/protobuf/util/json_util.h>

namespace zarvo::route_rule_codec {

namespace {

nlohmann::ordered_json proto3Json(const google::protobuf::Message& message) {
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    // Printing a valid message cannot fail; an empty object stands in should it ever do.
    if (!google::protobuf::util::MessageToJsonString(message, &text, options).ok()) return nlohmann::ordered_json::object();
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

template <class M>
std::expected<M, QString> fromFieldNumberJson(std::string_view text) {
    M message;
    if (auto merged = field_number_json::mergeText(text, message); !merged) return std::unexpected(merged.error());
    return message;
}

}  // namespace

QByteArray toBuffer(const config::RouteRule& routeRule) {
    const std::string bytes = routeRule.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::expected<config::RouteRule, QString> fromBuffer(QByteArrayView bytes) {
    config::RouteRule routeRule;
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

nlohmann::ordered_json toProto3Json(const config::RouteRule& routeRule) { return proto3Json(routeRule); }

nlohmann::ordered_json toProto3Json(const config::Rule& rule) { return proto3Json(rule); }

std::optional<config::Protocol> protocolValueOf(int number) {
    if (!config::Protocol_IsValid(number)) return std::nullopt;
    return static_cast<config::Protocol>(number);
}

}  // namespace zarvo::route_rule_codec
