#pragma once

#include "core/model/enum_info.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <array>

namespace zarvo {

// The key by which the profile list is ordered.
enum class ProfilesSort { lastUpdate, name };

// The direction of that order.
enum class SortMode { ascending, descending };

template <>
struct EnumInfo<ProfilesSort> {
    static constexpr std::array values{ProfilesSort::lastUpdate, ProfilesSort::name};
    static QString name(ProfilesSort value) {
        return value == ProfilesSort::lastUpdate ? QStringLiteral("lastUpdate") : QStringLiteral("name");
    }
    static QString typeName() { return QStringLiteral("ProfilesSort"); }
};

template <>
struct EnumInfo<SortMode> {
    static constexpr std::array values{SortMode::ascending, SortMode::descending};
    static QString name(SortMode value) {
        return value == SortMode::ascending ? QStringLiteral("ascending") : QStringLiteral("descending");
    }
    static QString typeName() { return QStringLiteral("SortMode"); }
};

// The label of the key in the sort dialog: "Recently updated", "Alphabetically" in English.
QString present(ProfilesSort value, const TextLookup& texts);

}  // namespace zarvo
