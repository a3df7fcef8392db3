#pragma once

// The profile list's rows: a model of the profiles (diffed by id) and the delegate that paints each
// row as a profile tile (name, the subscription's traffic bar and figures, the actions area at the
// start side). One widget for the whole list, so that thousands of profiles stay smooth.

#include "core/localization/translations.h"
#include "features/profile/model/profile_entity.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QStyledItemDelegate>

class QListView;

#include <functional>
#include <memory>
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

// Paints a list-form profile tile: the card (outlined when active, raised otherwise, radius 16),
// the 48-pixel actions area at the start side (ringed while the profile is being updated), the
// name, and for a remote profile with figures the traffic bar and the traffic and remaining-time
// line.
class ProfileTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProfileTileDelegate(QObject* parent = nullptr);

    void setTexts(std::shared_ptr<const Translations> texts) { _texts = std::move(texts); }
    // The moment the remaining days are counted from (the current time when unset; tests fix it).
    void setNow(std::function<QDateTime()> now) { _now = std::move(now); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the actions area of a tile painted in `tile` lies.
    static QRect actionsArea(const QRect& tile, Qt::LayoutDirection direction);
    static constexpr int actionsWidth = 48;
    static constexpr int radius = 16;

private:
    std::shared_ptr<const Translations> _texts;
    std::function<QDateTime()> _now;
};

// The list view of profile tiles as the profile list shows it: per-pixel scrolling, 12 pixels
// between tiles and around them, and with `roomForButton` 84 under the last one (room for the
// floating button).
QListView* makeProfilesListView(QWidget* parent, ProfilesListModel* model, ProfileTileDelegate* delegate,
                                bool roomForButton = true);

}  // namespace zarvo
