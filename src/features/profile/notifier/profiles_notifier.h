#pragma once

#include "core/state/providers.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_result.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace zarvo {

// The stored profiles in the order of `profilesSortNotifierProvider`: the active one first, then
// the usable ones, then the used-up or expired ones. A change of the order subscribes anew (the
// list is loading again); a failing query is the list's error. Released with its last observer.
// The profile repository must have been loaded (the start-up does it).
extern const state::StreamProvider<std::vector<ProfileEntity>> profilesNotifierProvider;

// What the user starts from the profile list. Each operation ends with its outcome; the failures
// are logged (under "ProfilesNotifier") and, for deleting and exporting, shown in the standard
// error toast. They hold no state: the container must outlive them, the views need not.
struct ProfilesNotifier {
    // Makes the profile the active one, after the light haptic tap.
    static QCoro::Task<ProfileResult<void>> selectActiveProfile(state::Container* container, QString id);
    // Deletes the profile, disconnecting first when it is the active one. A chain profile that was
    // this profile becomes the active profile as known after the deletion, or unset when none is
    // left. Shows the success toast.
    static QCoro::Task<ProfileResult<void>> deleteProfile(state::Container* container, ProfileEntity profile);
    // Puts the full configuration the core makes of the profile on the clipboard, with the toast.
    static QCoro::Task<ProfileResult<void>> exportConfigToClipboard(state::Container* container, ProfileEntity profile);
};

}  // namespace zarvo
