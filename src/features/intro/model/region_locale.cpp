/*
 * Maps a country code to a routing region and interface language by a fixed chain of comparisons,
 * made on an upper-cased copy so that "ir" and "IR" give the same pair.
 */
#include "features/intro/model/region_locale.h"

namespace zarvo {

RegionLocale RegionLocale::ofCountry(const QString& countryCode) {
    const QString code = countryCode.toUpper();
    if (code == u"IR") return {Region::ir, AppLocale::fa};
    if (code == u"CN") return {Region::cn, AppLocale::zhCn};
    if (code == u"RU") return {Region::ru, AppLocale::ru};
    if (code == u"AF") return {Region::af, AppLocale::fa};
    if (code == u"BR") return {Region::br, AppLocale::ptBr};
    if (code == u"TR") return {Region::tr, AppLocale::tr};
    return {Region::other, AppLocale::en};
}

}  // namespace zarvo
