/*
 * Paints a level's vertical connector over the full height of the widget, with or without a head.
 * The colour is read from the palette at each paint, so no pen or colour is stored.
 */
#include "features/chain/widget/chain_timeline_arrow.h"

#include "ui/theme/palette_scheme.h"

#include <QPainter>
#include <QPainterPath>

namespace zarvo {

ChainTimelineArrow::ChainTimelineArrow(bool arrowHead, QWidget* parent) : QWidget(parent), _arrowHead(arrowHead) {
    setObjectName(QStringLiteral("chainTimelineArrow"));
    setFixedWidth(kWidth);
    setMinimumHeight(24);
}

void ChainTimelineArrow::setArrowHead(bool arrowHead) {
    if (arrowHead == _arrowHead) return;
    _arrowHead = arrowHead;
    update();
}

void ChainTimelineArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ui::schemeOfPalette(palette()).onSurface;
    QPen line(ink, 2, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(line);
    const qreal x = width() / 2.0;
    const qreal bottom = height();
    // With a head the line stops 6 above the bottom, exactly at the tip of the V; without one it
    // runs to the edge and can meet what lies below.
    painter.drawLine(QPointF(x, 0), QPointF(x, _arrowHead ? bottom - 6 : bottom));
    if (!_arrowHead) return;
    QPen head(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(head);
    const qreal tip = bottom - 6;
    QPainterPath v;
    // At a height of 40 and a width of 12 the V runs from (0, 26) down to (6, 34) and up to (12,
    // 26).
    v.moveTo(0, tip - 8);
    v.lineTo(x, tip);
    v.lineTo(width(), tip - 8);
    painter.drawPath(v);
}

}  // namespace zarvo
