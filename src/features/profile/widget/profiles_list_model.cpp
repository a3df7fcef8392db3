/*
 * Backs the profile list's view with a vector of profiles and a set of ids being updated. Reads go
 * through profileAt, which turns a row into a record or null. The setters store their new state
 * before they emit dataChanged, because a view may read back at once.
 */
#include "features/profile/widget/profiles_list_model.h"

#include "core/localization/translations_provider.h"
#include "features/profile/model/subscription_figures.h"

namespace zarvo {

QVariant ProfilesListModel::data(const QModelIndex& index, int role) const {
    const ProfileEntity* profile = profileAt(index.row());
    // An invalid index has row -1, for which profileAt already gives null.
    if (!profile || !index.isValid()) return {};
    if (role == Qt::DisplayRole) return profile->name();
    if (role == Qt::UserRole) return profile->id();
    if (role == Qt::AccessibleTextRole) {
        if (!_texts) return profile->name();
        const auto& texts = _texts->pages().profiles();
        return profile->active() ? texts.activeProfileName(profile->name()) : texts.nonActiveProfileName(profile->name());
    }
    if (role == Qt::AccessibleDescriptionRole) {
        const auto* remote = profile->asRemote();
        if (!_texts || !remote || !remote->subInfo) return {};
        return subscriptionFigures(*remote->subInfo, *_texts).trafficLabel;
    }
    return {};
}

void ProfilesListModel::setTexts(std::shared_ptr<const Translations> texts) {
    _texts = std::move(texts);
    // An empty list would give a last row of -1, so nothing is emitted then. The other roles don't
    // depend on the texts.
    if (!_profiles.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
}

const ProfileEntity* ProfilesListModel::profileAt(int row) const {
    // The pointer leads into _profiles, so don't keep it across setProfiles.
    return row >= 0 && row < int(_profiles.size()) ? &_profiles[std::size_t(row)] : nullptr;
}

void ProfilesListModel::setProfiles(std::vector<ProfileEntity> profiles) {
    // The size is compared first, which keeps _profiles[i] in range. Going from ids a, b to b, a
    // fails at i = 0 and resets.
    bool sameRows = profiles.size() == _profiles.size();
    for (std::size_t i = 0; sameRows && i < profiles.size(); ++i) sameRows = profiles[i].id() == _profiles[i].id();
    if (!sameRows) {
        beginResetModel();
        _profiles = std::move(profiles);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i] == _profiles[i]) continue;
        _profiles[i] = std::move(profiles[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void ProfilesListModel::setUpdating(const QString& id, bool updating) {
    if (updating == _updating.contains(id)) return;
    if (updating)
        _updating.insert(id);
    else
        _updating.remove(id);
    // An id without a row stays in the set, so a profile that arrives later with it counts as
    // updating.
    for (std::size_t i = 0; i < _profiles.size(); ++i) {
        if (_profiles[i].id() != id) continue;
        emit dataChanged(index(int(i)), index(int(i)));
        return;
    }
}

}  // namespace zarvo
