#pragma once

#include "v2/config/route_rule.pb.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The three forms of the routing-rule messages `config.RouteRule` and `config.Rule`: the binary
// wire form (the rule file), the field-number JSON form (export, import and the rule editor) and
// the proto3 JSON form (inside the core option document).
namespace route_rule_codec {

QByteArray toBuffer(const config::RouteRule& routeRule);
// Fails on truncated or otherwise invalid wire data. Unpacked protocol values are accepted.
std::expected<config::RouteRule, QString> fromBuffer(QByteArrayView bytes);

std::string toFieldNumberJson(const config::RouteRule& routeRule);
std::string toFieldNumberJson(const config::Rule& rule);
// A new message merged with the field-number JSON text (see field_number_json.h for the rules).
std::expected<config::RouteRule, QString> routeRuleFromJson(std::string_view text);
std::expected<config::Rule, QString> ruleFromJson(std::string_view text);

// Keys are the field names ("list_order"), enumeration values their names ("direct_with_fragment");
// unset fields and empty lists are left out, so an empty list of rules is the empty object.
nlohmann::ordered_json toProto3Json(const config::RouteRule& routeRule);
// The same for a list of rules, without copying them into a message first.
nlohmann::ordered_json toProto3Json(const std::vector<config::Rule>& rules);
nlohmann::ordered_json toProto3Json(const config::Rule& rule);

// The protocol with that number, or none outside 0 to 5.
std::optional<config::Protocol> protocolValueOf(int number);

}  // namespace route_rule_codec
}  // namespace zarvo
