/*
 * Paints one application tile from the values the model returns for its roles, and fixes the
 * tile's height. Positions are worked out from the leading edge and mirrored by hand when the
 * option's direction is right-to-left. The delegate holds no state of its own, so a tile's look
 * follows from the option and the index alone.
 */
#include "features/per_app_proxy/widget/app_tile_delegate.h"

#include "features/per_app_proxy/widget/app_list_model.h"
#include "ui/theme/palette_scheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zarvo {

// The height ignores the font and the content; the list view multiplies the same constant to get
// its scroll range, so the two must stay equal.
QSize AppTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kTileHeight};
}

void AppTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Font, pen, brush, render hint and layout direction all change below, and the view uses the
    // same painter for the next tile.
    painter->save();
    const ui::ColorScheme scheme = ui::schemeOfPalette(option.palette);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect tile = option.rect;
    // Focus gets the same background as hover, which shows keyboard users the tile that Space or
    // Enter will act on.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) painter->fillRect(tile, scheme.surfaceContainer);

    // The tick, at the leading edge.
    QStyleOptionButton box;
    box.direction = option.direction;
    box.palette = option.palette;
    box.state = QStyle::State_Enabled;
    const auto check = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    box.state |= check == Qt::Checked ? QStyle::State_On : check == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
    // The option may carry no widget, in which case the application's style draws the tick.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QSize boxSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, option.widget),
                        style->pixelMetric(QStyle::PM_IndicatorHeight, &box, option.widget));
    const int boxX = rtl ? tile.right() - 16 - boxSize.width() + 1 : tile.left() + 16;
    box.rect = QRect(QPoint(boxX, tile.center().y() - boxSize.height() / 2), boxSize);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    int start = 16 + boxSize.width() + 16;
    const QVariant icon = index.data(AppListModel::IconRole);
    if (icon.isValid()) {
        const QRect at(rtl ? tile.right() - start - kIconSize + 1 : tile.left() + start, tile.center().y() - kIconSize / 2,
                       kIconSize, kIconSize);
        const QPixmap pixmap = icon.value<QPixmap>();
        // A scaled pixmap can be smaller than its 48 by 48 slot in one direction, so it is centred
        // there instead of stretched.
        painter->drawPixmap(QRect(at.center() - QPoint(pixmap.width() / 2, pixmap.height() / 2), pixmap.size()), pixmap);
        // Advances only when there is an icon; without one the text moves up next to the tick.
        start += kIconSize + 16;
    }
    // Clamped because a very narrow tile would otherwise give a negative width.
    const int textWidth = std::max(0, tile.width() - start - 16);
    const QRect text(rtl ? tile.left() + 16 : tile.left() + start, tile.top() + 10, textWidth, tile.height() - 20);

    QFont titleFont = option.font;
    titleFont.setPixelSize(16);
    QFont subtitleFont = option.font;
    subtitleFont.setPixelSize(12);
    const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
    // Each text is laid out in its own direction (names and packages are often Latin in a
    // right-to-left window) and placed at the window's leading edge.
    const auto draw = [&](const QRect& at, const QString& shown) {
        painter->setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter->drawText(at, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    const bool refused = index.data(AppListModel::RefusedRole).toBool();
    const int dotRoom = refused ? 6 + kDotSize : 0;
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, text.width() - dotRoom));
    // The rectangle hugs the visible name, because the dot is placed from its edge. The cap keeps
    // it inside the text area.
    const int titleWidth = std::min(titleMetrics.horizontalAdvance(title), text.width());
    const QRect titleRect(rtl ? text.right() - titleWidth + 1 : text.left(), text.top(), titleWidth, titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    draw(titleRect, title);
    if (refused) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.error);
        // The dot follows the name on its trailing side, 6 pixels away: to the left in
        // right-to-left, otherwise to the right, where + 1 steps past the last pixel inside the
        // rectangle.
        const int dotX = rtl ? titleRect.left() - 6 - kDotSize : titleRect.right() + 1 + 6;
        painter->drawEllipse(QRect(dotX, titleRect.center().y() - kDotSize / 2, kDotSize, kDotSize));
    }
    painter->setFont(subtitleFont);
    painter->setPen(scheme.onSurfaceVariant);
    const QString package = subtitleMetrics.elidedText(index.data(AppListModel::PackageRole).toString(), Qt::ElideRight, text.width());
    // The second line hangs from the title's bottom, so it moves with the title font's height.
    // bottom() is the title's last pixel row, so + 4 leaves 3 free rows.
    draw(QRect(text.left(), titleRect.bottom() + 4, text.width(), subtitleMetrics.height()), package);
    painter->restore();
}

}  // namespace zarvo
