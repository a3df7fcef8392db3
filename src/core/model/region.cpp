/*
 * Maps a region to its name and builds the label's text key from that same name, so changing a
 * name here also changes which text is looked up.
 */
#include "core/model/region.h"

namespace zarvo {

QString EnumInfo<Region>::name(Region value) {
    switch (value) {
    case Region::ir: return QStringLiteral("ir");
    case Region::cn: return QStringLiteral("cn");
    case Region::ru: return QStringLiteral("ru");
    case Region::af: return QStringLiteral("af");
    case Region::id: return QStringLiteral("id");
    case Region::tr: return QStringLiteral("tr");
    case Region::br: return QStringLiteral("br");
    case Region::other: return QStringLiteral("other");
    }
    // A value outside the enumerators is named other, which also gives it that label.
    return QStringLiteral("other");
}

QString present(Region value, const TextLookup& texts) {
    return texts(QStringLiteral("pages.settings.routing.generalOptions.regions.") + EnumInfo<Region>::name(value));
}

}  // namespace zarvo
