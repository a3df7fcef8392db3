/*
 * Converts a rule list to and from text in two forms that share one core, the field-number JSON.
 * The file form is that JSON as it stands; the link form wraps it in a JSON string literal, then
 * base64, then percent-encoding. Reading undoes the layers in reverse order, and the first layer
 * that fails ends it with its own error text. For a link, payloadOfLink has to run first, since
 * rulesFromPayload expects the percent-encoding to be gone.
 */
#include "features/route_rules/data/rule_exchange.h"

#include "tavrikcore/route_rule/route_rule_codec.h"
#include "utils/base64.h"
#include "utils/json_depth.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace zarvo::rule_exchange {

namespace {

config::RouteRule routeRuleOf(const std::vector<config::Rule>& rules) {
    config::RouteRule routeRule;
    for (const auto& rule : rules) *routeRule.add_rules() = rule;
    return routeRule;
}

std::expected<std::vector<config::Rule>, QString> rulesOfText(std::string_view text) {
    auto routeRule = route_rule_codec::routeRuleFromJson(text);
    if (!routeRule) return std::unexpected(routeRule.error());
    return std::vector<config::Rule>(routeRule->rules().begin(), routeRule->rules().end());
}

}  // namespace

std::string fieldNumberText(const std::vector<config::Rule>& rules) {
    return route_rule_codec::toFieldNumberJson(routeRuleOf(rules));
}

QString payloadOf(const std::vector<config::Rule>& rules) {
    // Dumping a string value adds the quotes and escapes, while non-ASCII letters stay UTF-8. An
    // empty list gives "{}" with its quotes, so the payload is Int9Ig== and the link ends in
    // Int9Ig%3D%3D.
    const std::string literal = nlohmann::json(fieldNumberText(rules)).dump(-1, ' ', false);
    return QString::fromLatin1(QByteArray::fromStdString(literal).toBase64());
}

QString linkOf(const std::vector<config::Rule>& rules) {
    return QString::fromLatin1(kLinkPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(payloadOf(rules)));
}

std::expected<std::vector<config::Rule>, QString> rulesFromPayload(const QString& payload) {
    QString base64 = payload.trimmed();
    // Comes after the trim, so that spaces around the payload don't turn into "+".
    base64.replace(u' ', u'+');
    const auto bytes = decodeBase64Strict(base64);
    if (!bytes) return std::unexpected(QStringLiteral("the rules are not base64"));
    const auto text = decodeUtf8Strict(*bytes);
    if (!text) return std::unexpected(QStringLiteral("the rules are not UTF-8"));
    const std::string utf8 = text->toStdString();
    // The depth is checked on the raw text, before the parser builds a value from it.
    if (jsonNestsDeeperThan(utf8)) return std::unexpected(QStringLiteral("the rules ") + QString::fromStdString(jsonTooDeepText()));
    // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
    const auto json = nlohmann::json::parse(utf8, nullptr, false);
    if (json.is_discarded()) return std::unexpected(QStringLiteral("the rules are not JSON"));
    if (!json.is_string()) return std::unexpected(QStringLiteral("the rules are not a JSON string"));
    return rulesOfText(json.get_ref<const std::string&>());
}

std::optional<QString> payloadOfLink(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto mark = trimmed.indexOf(u'?');
    if (mark < 0) return std::nullopt;
    QString query = trimmed.mid(mark + 1);
    // The fragment is no part of the query: "x?a=1&routeRule=Ab%2B#top" yields "Ab+".
    if (const auto hash = query.indexOf(u'#'); hash >= 0) query.truncate(hash);
    const QString key = QString::fromLatin1(kQueryKey);
    for (const QString& item : query.split(u'&')) {
        const auto equals = item.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != key) continue;
        // A bare key without "=" counts as present with an empty payload, unlike a missing key.
        // The first matching parameter wins.
        if (equals < 0) return QString();
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

QByteArray fileBytes(const std::vector<config::Rule>& rules) { return QByteArray::fromStdString(fieldNumberText(rules)); }

std::expected<std::vector<config::Rule>, QString> rulesFromFile(const QByteArray& bytes) {
    const auto text = decodeUtf8Strict(bytes);
    if (!text) return std::unexpected(QStringLiteral("the file is not UTF-8"));
    return rulesOfText(text->toStdString());
}

}  // namespace zarvo::rule_exchange
