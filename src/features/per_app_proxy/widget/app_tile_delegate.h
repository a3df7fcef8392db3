#pragma once

// Paints an application of the per-app list as a tile: three-state tick, icon, name with the
// refusal dot, package name.

#include <QStyledItemDelegate>

namespace zarvo {

class AppTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTileHeight = 64;
    static constexpr int kIconSize = 48;
    static constexpr int kDotSize = 6;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zarvo
