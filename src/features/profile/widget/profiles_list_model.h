#pragma once

// The profile list's profiles, diffed by id.

#include "features/profile/model/profile_entity.h"

#include <QAbstractListModel>
#include <QSet>

#include <memory>
#include <vector>

namespace zarvo {

class Translations;

// Rows are profiles: the name as the display text, the id under Qt::UserRole, and for screen
// readers a tile's label (select it as the active profile, or the active profile's name) with the
// traffic used as its description.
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

    // The language of the tiles' screen-reader labels.
    void setTexts(std::shared_ptr<const Translations> texts);

    // Whether the profile `id` is being updated (its tile shows it); repaints its row.
    void setUpdating(const QString& id, bool updating);
    bool isUpdating(const QString& id) const { return _updating.contains(id); }

private:
    std::vector<ProfileEntity> _profiles;
    QSet<QString> _updating;
    std::shared_ptr<const Translations> _texts;
};

}  // namespace zarvo
