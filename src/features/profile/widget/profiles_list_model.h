#pragma once

// The profile list's profiles, diffed by id.

#include "features/profile/model/profile_entity.h"

#include <QAbstractListModel>
#include <QSet>

#include <vector>

namespace zarvo {

class ProfilesListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_profiles.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // Takes the new list: rows whose ids and order are unchanged are repainted only when their
    // record changed; a changed order or membership resets the rows.
    void setProfiles(std::vector<ProfileEntity> profiles);
    const ProfileEntity* profileAt(int row) const;
    const std::vector<ProfileEntity>& profiles() const { return _profiles; }

    // Whether the profile `id` is being updated (its tile shows it); repaints its row.
    void setUpdating(const QString& id, bool updating);
    bool isUpdating(const QString& id) const { return _updating.contains(id); }

private:
    std::vector<ProfileEntity> _profiles;
    QSet<QString> _updating;
};

}  // namespace zarvo
