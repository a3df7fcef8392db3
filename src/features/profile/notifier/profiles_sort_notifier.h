#pragma once

#include "features/profile/model/profiles_sort.h"
#include "core/state/providers.h"

namespace zarvo {

// The order of the profiles list: by which key, in which direction.
struct ProfilesSortState {
    ProfilesSort by = ProfilesSort::lastUpdate;
    SortMode mode = SortMode::descending;

    bool operator==(const ProfilesSortState&) const = default;
    // "(lastUpdate, descending)"
    QString toString() const;
};

// The chosen order; back to (lastUpdate, descending) once no view holds it.
class ProfilesSortNotifier final : public state::Notifier<ProfilesSortState> {
public:
    ProfilesSortState build(state::Ref&) override { return {}; }
    // Another key, the same direction.
    void changeSort(ProfilesSort sort);
    // The other direction, the same key.
    void toggleMode();
};

extern const state::NotifierProvider<ProfilesSortNotifier> profilesSortNotifierProvider;

}  // namespace zarvo
