/*
 * Picks the translation key for a sort key and returns what the caller's lookup gives for it.
 */
#include "features/profile/model/profiles_sort.h"

namespace zarvo {

QString present(ProfilesSort value, const TextLookup& texts) {
    return texts(value == ProfilesSort::lastUpdate ? QStringLiteral("dialogs.sortProfiles.sort.lastUpdate")
                                                   : QStringLiteral("dialogs.sortProfiles.sort.name"));
}

}  // namespace zarvo
