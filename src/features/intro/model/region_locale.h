#pragma once

#include "core/localization/app_locale.h"
#include "core/model/region.h"

#include <QString>

namespace zarvo {

// A routing region with the interface language that goes with it.
struct RegionLocale {
    Region region = Region::other;
    AppLocale locale = AppLocale::en;

    bool operator==(const RegionLocale&) const = default;

    // The region and language of a two-letter country code (any case): IR and AF give Persian,
    // CN, RU, BR and TR their own region and language; any other code, the empty one included,
    // gives `other` and English. `id` is never chosen this way.
    static RegionLocale ofCountry(const QString& countryCode);
};

}  // namespace zarvo
