/*
 * Ties each mode to a fixed text name and lists the modes in one array, so code written against
 * EnumInfo can handle this enum without knowing it.
 */
#pragma once

#include "core/model/enum_info.h"

#include <QString>

#include <array>

namespace zarvo {

// How the per-application proxy lists apply; stored by name.
enum class PerAppProxyMode { off, include, exclude };

template <>
struct EnumInfo<PerAppProxyMode> {
    static constexpr std::array values{PerAppProxyMode::off, PerAppProxyMode::include, PerAppProxyMode::exclude};
    static QString name(PerAppProxyMode value) {
        switch (value) {
        case PerAppProxyMode::off: return QStringLiteral("off");
        case PerAppProxyMode::include: return QStringLiteral("include");
        case PerAppProxyMode::exclude: return QStringLiteral("exclude");
        }
        // Reached just by a value outside the enumerators, such as a cast integer, which then
        // reads as off.
        return QStringLiteral("off");
    }
    static QString typeName() { return QStringLiteral("PerAppProxyMode"); }
};

}  // namespace zarvo
