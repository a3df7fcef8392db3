#pragma once

// The profile list's rows: the delegate that paints each row as a profile tile (name, the
// subscription's traffic bar and figures, the actions area at the start side). One widget for the
// whole list, so that thousands of profiles stay smooth.

#include "core/localization/translations.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

class QListView;

#include <functional>
#include <memory>

namespace zarvo {

class ProfilesListModel;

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
    // The actions glyph in `colour`, drawn once per colour (drawing a glyph shapes text: too dear
    // for every tile of every frame).
    QIcon moreIcon(const QColor& colour) const;

    std::shared_ptr<const Translations> _texts;
    std::function<QDateTime()> _now;
    mutable QHash<QRgb, QIcon> _moreIcons;
};

// The list view of profile tiles as the profile list shows it: per-pixel scrolling, 12 pixels
// between tiles and around them, and with `roomForButton` 84 under the last one (room for the
// floating button).
QListView* makeProfilesListView(QWidget* parent, ProfilesListModel* model, ProfileTileDelegate* delegate,
                                bool roomForButton = true);

}  // namespace zarvo
