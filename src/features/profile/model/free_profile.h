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
};

// A list of texts in English and Persian.
struct ListOfStringByLocale {
    QStringList en;
    QStringList fa;
    const QStringList& in(const QString& languageCode) const { return languageCode == QLatin1String("fa") ? fa : en; }
    bool operator==(const ListOfStringByLocale&) const = default;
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
};

// Reads the free list document strictly: every key of the format present with its type.
std::expected<std::vector<FreeProfile>, QString> parseFreeProfiles(const nlohmann::json& document);

// The entries meant for `region`, in order.
std::vector<FreeProfile> filterByRegion(const std::vector<FreeProfile>& profiles, Region region);

}  // namespace zarvo
