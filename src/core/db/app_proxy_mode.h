#pragma once

#include "core/model/enum_info.h"

#include <QString>

#include <array>

namespace zarvo {

// The per-application proxy list an entry belongs to, stored by its name in the `mode` column.
enum class AppProxyMode { include, exclude };

template <>
struct EnumInfo<AppProxyMode> {
    static constexpr std::array values{AppProxyMode::include, AppProxyMode::exclude};
    static QString name(AppProxyMode value) {
        return value == AppProxyMode::include ? QStringLiteral("include") : QStringLiteral("exclude");
    }
    static QString typeName() { return QStringLiteral("AppProxyMode"); }
};

}  // namespace zarvo
