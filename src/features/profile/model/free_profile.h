#pragma once

#include "core/model/region.h"
#include "features/profile/model/user_override.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <vector>

namespace zarvo {

// A text in English and Persian.
struct StringByLocale {
    QString en;
    QString fa;
    // The Persian text for the language "fa", the English one for any other.
    const QString& in(const QString& languageCode) const { return languageCode == QLatin1String("fa") ? fa : en; }
    bool operator==(const StringByLocale&) const = default;
    // {"en": …, "fa": …}
    nlohmann::ordered_json toJson() const;
    // "StringByLocale(en: …, fa: …)"
    QString toString() const;
};

// A list of texts in English and Persian.
struct ListOfStringByLocale {
    QStringList en;
    QStringList fa;
    const QStringList& in(const QString& languageCode) const { return languageCode == QLatin1String("fa") ? fa : en; }
    bool operator==(const ListOfStringByLocale&) const = default;
    nlohmann::ordered_json toJson() const;
    // "ListOfStringByLocale(en: [a, b], fa: [c])"
    QString toString() const;
};

// One published free subscription.
struct FreeProfile {
    QStringList region{};  // region names; empty: every region
    StringByLocale title;
    QString sublink;
    ListOfStringByLocale tags;
    StringByLocale consent;  // Markdown
    std::optional<QStringList> neededFeatures{};

    bool operator==(const FreeProfile&) const = default;

    // Whether the entry is meant for `region` (an empty region list is meant for all).
    bool isFor(Region region) const;
    // The override a chosen entry is added with: its title as the name, updated every 12 hours,
    // and WARP, Psiphon and fragment as "needed_features" asks (unset when it is absent).
    UserOverride userOverride(const QString& languageCode) const;

    // The entry as the list document holds it; an absent "needed_features" is written as null.
    nlohmann::ordered_json toJson() const;
    // "FreeProfile(region: […], title: StringByLocale(…), sublink: …, tags: …, consent: …,
    // neededFeatures: null)"
    QString toString() const;
};

// The list document: its entries in the order shown.
struct FreeProfilesModel {
    std::vector<FreeProfile> profiles;

    bool operator==(const FreeProfilesModel&) const = default;
    // Reads the document strictly: every key of the format present with its type.
    static std::expected<FreeProfilesModel, QString> fromJson(const nlohmann::json& document);
    nlohmann::ordered_json toJson() const;
    // "FreeProfilesModel(profiles: [FreeProfile(…), …])"
    QString toString() const;
};

// Over the same fields as equality, lists item by item in order.
size_t qHash(const StringByLocale& value, size_t seed = 0);
size_t qHash(const ListOfStringByLocale& value, size_t seed = 0);
size_t qHash(const FreeProfile& value, size_t seed = 0);
size_t qHash(const FreeProfilesModel& value, size_t seed = 0);

// The entries of the free list document (FreeProfilesModel::fromJson).
std::expected<std::vector<FreeProfile>, QString> parseFreeProfiles(const nlohmann::json& document);

// The entries meant for `region`, in order.
std::vector<FreeProfile> filterByRegion(const std::vector<FreeProfile>& profiles, Region region);

}  // namespace zarvo
