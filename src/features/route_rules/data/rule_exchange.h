#pragma once

// The forms in which the whole rule list leaves the app and comes back: the exchange link, whose
// payload is the base64 of a JSON string literal holding the list's field-number JSON text, and
// the JSON file, which holds that text itself.

#include "v2/config/route_rule.pb.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <vector>

namespace zarvo::rule_exchange {

inline constexpr const char* kLinkPrefix = "tavrik:///settings/routing-options?routeRule=";
inline constexpr const char* kQueryKey = "routeRule";

// The compact field-number JSON text of the list ({"1":[...]}; {} for none).
std::string fieldNumberText(const std::vector<config::Rule>& rules);
// The payload of the exchange link, not yet percent-encoded.
QString payloadOf(const std::vector<config::Rule>& rules);
// The exchange link; the payload is percent-encoded, so "+", "/" and "=" survive any reader.
QString linkOf(const std::vector<config::Rule>& rules);

// The rules of a payload as a link's query carries it, percent-decoded already. A space stands for
// a "+" that a form decoder turned into one. Fails unless the payload is base64 of UTF-8 JSON
// whose value is a string holding a field-number JSON object.
std::expected<std::vector<config::Rule>, QString> rulesFromPayload(const QString& payload);
// The "routeRule" parameter of a link's query (percent-decoded, "+" kept); none without one. Only
// the query is examined.
std::optional<QString> payloadOfLink(const QString& text);

// The JSON file's content: the field-number JSON text as UTF-8, without a line break at the end.
QByteArray fileBytes(const std::vector<config::Rule>& rules);
// The rules of a JSON file: a plain field-number JSON object (a string literal fails).
std::expected<std::vector<config::Rule>, QString> rulesFromFile(const QByteArray& bytes);

}  // namespace zarvo::rule_exchange
