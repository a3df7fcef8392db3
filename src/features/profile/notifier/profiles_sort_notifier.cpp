#include "features/profile/notifier/profiles_sort_notifier.h"

namespace zarvo {

QString ProfilesSortState::toString() const {
    return QStringLiteral("(%1, %2)").arg(EnumInfo<ProfilesSort>::name(by), EnumInfo<SortMode>::name(mode));
}

void ProfilesSortNotifier::changeSort(ProfilesSort sort) {
    ProfilesSortState next = state();
    next.by = sort;
    setState(next);
}

void ProfilesSortNotifier::toggleMode() {
    ProfilesSortState next = state();
    next.mode = next.mode == SortMode::ascending ? SortMode::descending : SortMode::ascending;
    setState(next);
}

const state::NotifierProvider<ProfilesSortNotifier> profilesSortNotifierProvider(
    QStringLiteral("profilesSortNotifierProvider"), state::Lifetime::autoDispose);

}  // namespace zarvo
