#pragma once

#include "core/model/enum_info.h"

#include <QString>

#include <array>

namespace zarvo {

// The kind of a stored profile row, stored by its name in the `type` column.
enum class ProfileType { remote, local };

template <>
struct EnumInfo<ProfileType> {
    static constexpr std::array values{ProfileType::remote, ProfileType::local};
    static QString name(ProfileType value) {
        return value == ProfileType::remote ? QStringLiteral("remote") : QStringLiteral("local");
    }
    static QString typeName() { return QStringLiteral("ProfileType"); }
};

}  // namespace zarvo
