#pragma once

// Small helpers the country views share.

#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>

namespace zarvo::country_views {

inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A plain-text label with its object name and, when given, its text role.
inline QLabel* plainLabel(QWidget* parent, const QString& objectName, const QString& role, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (!role.isEmpty()) label->setProperty("role", role);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QPixmap iconPixmap(const QString& name, const QColor& color, int size) {
    return ui::Icons::icon(name, color, size).pixmap(size, size);
}

// A tile as a button: its object name, left to right whatever the language, focusable, as high as
// its content; gives its row (margins 12/10, spacing 12).
inline QHBoxLayout* setUpTileButton(QAbstractButton& tile, const QString& objectName) {
    tile.setObjectName(objectName);
    tile.setLayoutDirection(Qt::LeftToRight);
    tile.setCursor(Qt::PointingHandCursor);
    tile.setFocusPolicy(Qt::StrongFocus);
    tile.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(&tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    return row;
}

// A tile's size: its layout's, at least 64 high.
inline QSize tileSizeHint(const QLayout* layout) {
    const QSize hint = layout->sizeHint();
    return {hint.width(), std::max(64, hint.height())};
}

// A tile's card, rounded (radius 12) one pixel inside it, drawn with `pen` and filled with `fill`,
// darker while pressed and tinted under the pointer.
inline void paintTileCard(QAbstractButton& tile, const ui::ColorScheme& scheme, const QPen& pen, QColor fill) {
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    if (tile.isDown()) fill = fill.darker(scheme.dark ? 80 : 106);
    else if (tile.underMouse()) fill = scheme.dark ? fill.lighter(112) : fill.darker(103);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(tile.rect()).adjusted(1, 1, -1, -1), 12, 12);
}

}  // namespace zarvo::country_views
