/*
 * Turns a profile's headers and user override into a small JSON object of core options. The
 * headers are copied, the three feature switches write their option entries over the copy, and a
 * filter keeps the keys the core may receive. The same text can be made from an entity or from a
 * row about to be stored; the row's JSON columns are parsed and checked first.
 */
#include "features/profile/data/profile_override_text.h"

#include "features/profile/data/profile_parser.h"
#include "singbox/model/profile_override.h"
#include "utils/json_depth.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zarvo {

namespace {

// The keys of the core's option document that an override may set.
bool isOverrideKey(const std::string& key) {
    // This list is the filter for what a subscription can set: a header under another name does
    // not get into the override text.
    static const std::array<std::string_view, 6> keys{"connection-test-url", "direct-dns-address", "remote-dns-address",
                                                      "tls-tricks",          "chain-status",       "extra-security"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool switchedOn(const nlohmann::ordered_json& headers, const char* name, const std::optional<bool>& userSwitch) {
    // A user switch that is true decides at once. Otherwise the header does, and both the JSON
    // value true and the string "true" count, since valueText gives the same text for them; "TRUE"
    // or a repeated header, which reads as "[true, true]", does not.
    if (userSwitch == true) return true;
    const auto it = headers.find(name);
    return it != headers.end() && !it->is_null() && ProfileParser::valueText(*it) == QLatin1String("true");
}

}  // namespace

QString ProfileOverrideText::profileOverride(const std::optional<ProfileHeaders>& headers,
                                       const std::optional<UserOverride>& userOverride) {
    // The work is done on a copy of the headers, so a header that itself has an allowed name, such
    // as "direct-dns-address", passes through to the result.
    nlohmann::ordered_json map = headers && headers->is_object() ? *headers : nlohmann::ordered_json::object();
    const UserOverride none;
    const UserOverride& user = userOverride ? *userOverride : none;
    if (switchedOn(map, "enable-warp", user.enableWarp)) {
        map["chain-status"] = "extra_security";
        map["extra-security"] = {{"mode", "warp"}};
    }
    // This block writes the same two keys as the one before it, so with both switches on the mode
    // ends as "psiphon". Swapping the blocks would change that.
    if (switchedOn(map, "enable-psiphon", user.enablePsiphon)) {
        map["chain-status"] = "extra_security";
        map["extra-security"] = {{"mode", "psiphon"}};
    }
    if (switchedOn(map, "enable-fragment", user.enableFragment)) map["tls-tricks"] = {{"enable-fragment", true}};

    nlohmann::ordered_json kept = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map.items()) {
        // Null and empty text are left out, while false and 0 stay, as their texts are "false" and
        // "0". From {"enable-warp": "true", "support-url": "x"} remains {"chain-status":
        // "extra_security", "extra-security": {"mode": "warp"}}.
        if (!isOverrideKey(key) || value.is_null() || ProfileParser::valueText(value).isEmpty()) continue;
        kept[key] = value;
    }
    return QString::fromStdString(kept.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::expected<nlohmann::ordered_json, QString> ProfileOverrideText::applyProfileOverride(
    nlohmann::ordered_json options, const std::optional<QString>& overrideText) {
    // The namespace must be spelled out: inside the class the bare name finds this very function,
    // which would then call itself without end.
    return zarvo::applyProfileOverride(std::move(options), overrideText);
}

std::expected<QString, QString> ProfileOverrideText::profileOverrideHelper(const db::ProfileEntriesCompanion& row) {
    std::optional<ProfileHeaders> headers;
    // A column that is absent from the row and one that is present but null both mean no headers.
    if (row.populatedHeaders.present() && row.populatedHeaders.value()) {
        const std::string bytes = row.populatedHeaders.value()->toStdString();
        if (jsonNestsDeeperThan(bytes))
            return std::unexpected(QStringLiteral("the populated headers ") +
                                   QString::fromStdString(jsonTooDeepText()));
        auto parsed = nlohmann::ordered_json::parse(bytes, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            return std::unexpected(QStringLiteral("the populated headers are not a JSON object"));
        headers = std::move(parsed);
    }
    std::optional<QString> overrideText;
    if (row.userOverride.present()) overrideText = row.userOverride.value();
    auto userOverride = UserOverride::fromStr(overrideText);
    if (!userOverride) return std::unexpected(userOverride.error());
    return profileOverride(headers, *userOverride);
}

QString ProfileEntity::profileOverride() const {
    return ProfileOverrideText::profileOverride(populatedHeaders(), userOverride());
}

}  // namespace zarvo
