#pragma once

// The tile of the proxies page's outbound grid (`ProxyTile`). One widget for any number of
// outbounds.

#include <QStyledItemDelegate>

namespace zarvo {

// Paints a tile: the country flag (with the company badge), the display name, the type (and the
// member group's choice), the delay in its colour and the traffic mark; filled with the primary
// container colour when selected.
class ProxyTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTileHeight = 72;
    static constexpr int kFlagSize = 40;

    using QStyledItemDelegate::QStyledItemDelegate;
    // One step of drawing what the first tiles need once per process, each well under a frame:
    // the faces and glyphs of the tile fonts made from `font`, then the icon of a tile without
    // a country. Whether a later step is left.
    bool warmUp(int step, const QFont& font, const QPalette& palette, qreal pixelRatio) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zarvo
