#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>

namespace zarvo {

// The user's own settings for one profile, stored as JSON text in the profile's row.
struct UserOverride {
    qint64 version = 1;
    std::optional<QString> name{};
    bool isAutoUpdateDisable = false;
    std::optional<qint64> updateInterval{};  // hours
    std::optional<bool> enableWarp{};
    std::optional<bool> enablePsiphon{};
    std::optional<bool> enableFragment{};

    // All seven keys, always, in a fixed order; an absent value is null.
    nlohmann::ordered_json toJson() const;
    // Reads the object strictly: a value of another JSON type for any key is a type error.
    static std::expected<UserOverride, QString> fromJson(const nlohmann::ordered_json& object);
    // The compact JSON text of toJson().
    QString toStr() const;
    // No text gives no record; otherwise the text must hold a JSON object, which is brought to the
    // current version and read with fromJson.
    static std::expected<std::optional<UserOverride>, QString> fromStr(const std::optional<QString>& text);

    bool operator==(const UserOverride&) const = default;
    // "UserOverride(version: 1, name: null, …)"
    QString toString() const;
};

// Over the seven fields, as equality.
size_t qHash(const UserOverride& value, size_t seed = 0);

}  // namespace zarvo
