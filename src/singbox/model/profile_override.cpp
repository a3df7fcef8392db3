/*
 * Lays a profile's override text over the option JSON. The depth, syntax and type checks all come
 * before the merge, so a failure never returns half-merged options.
 */
#include "singbox/model/profile_override.h"

#include "utils/json_depth.h"

namespace zarvo {

void mergeJson(nlohmann::ordered_json& target, const nlohmann::ordered_json& overrides) {
    for (const auto& [key, value] : overrides.items()) {
        // Target {"a":{"x":1,"y":2}} with override {"a":{"y":3}} recurses into "a" and gives
        // {"a":{"x":1,"y":3}}.
        const auto it = target.find(key);
        if (it != target.end() && it->is_object() && value.is_object()) mergeJson(*it, value);
        else target[key] = value;
    }
}

std::expected<nlohmann::ordered_json, QString> applyProfileOverride(nlohmann::ordered_json options,
                                                                    const std::optional<QString>& overrideText) {
    // So "[1]" is ignored without an error, while "[{}]" goes on to the checks below and fails as
    // an array.
    if (!overrideText || !overrideText->contains(QLatin1Char('{'))) return options;
    const std::string bytes = overrideText->toStdString();
    // Measured on the raw bytes, because mergeJson later recurses once per nested object.
    if (jsonNestsDeeperThan(bytes))
        return std::unexpected(QStringLiteral("the profile override ") + QString::fromStdString(jsonTooDeepText()));
    auto overrides = nlohmann::ordered_json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (overrides.is_discarded()) return std::unexpected(QStringLiteral("the profile override is not valid JSON"));
    if (!overrides.is_object())
        return std::unexpected(QStringLiteral("the profile override must be a JSON object, found %1")
                                   .arg(QString::fromLatin1(overrides.type_name())));
    if (!options.is_object()) return std::unexpected(QStringLiteral("the options to override must be a JSON object"));
    mergeJson(options, overrides);
    return options;
}

}  // namespace zarvo
