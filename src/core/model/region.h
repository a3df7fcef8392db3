#pragma once

#include "core/model/enum_info.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <array>

namespace zarvo {

// The routing regions the user chooses from; stored and sent by name.
enum class Region { ir, cn, ru, af, id, tr, br, other };

template <>
struct EnumInfo<Region> {
    static constexpr std::array values{Region::ir, Region::cn, Region::ru, Region::af,
                                       Region::id, Region::tr, Region::br, Region::other};
    static QString name(Region value);
    static QString typeName() { return QStringLiteral("Region"); }
};

// The localised label, from the text "pages.settings.routing.generalOptions.regions.<name>".
QString present(Region value, const TextLookup& texts);

}  // namespace zarvo
