/*
 * Paints a fixed-size rounded bar in a faint tint of the palette's placeholder colour.
 */
#include "ui/widget/skeleton.h"

#include <QPainter>

namespace zarvo::ui {

Skeleton::Skeleton(QWidget* parent) : QWidget(parent) { setFixedSize(48, 18); }

void Skeleton::paintBar(QPainter& p) {
    QColor hint = palette().color(QPalette::PlaceholderText);
    hint.setAlphaF(0.16f);
    // Centred when the widget is larger than the bar: at 60 by 30 it starts at (6, 6).
    const QRectF bar(QPointF((width() - 48) / 2.0, (height() - 18) / 2.0), QSizeF(48, 18));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hint);
    p.drawRoundedRect(bar, 8, 8);
}

void Skeleton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBar(p);
}

}  // namespace zarvo::ui
