#include "ui/widget/elided_label.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace zarvo::ui {

void drawElidedLine(QPainter& painter, const QRect& area, const QString& text, Qt::LayoutDirection layoutDirection,
                    Qt::LayoutDirection textDirection) {
    if (textDirection == Qt::LayoutDirectionAuto) textDirection = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // The alignment is absolute: a forced text direction must not flip the side again.
    const Qt::Alignment side = QStyle::visualAlignment(layoutDirection, Qt::AlignLeft) | Qt::AlignAbsolute;
    const int flags = int(side | Qt::AlignVCenter) |
                      (textDirection == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    painter.drawText(area, flags, painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(_text, Qt::ElideRight, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(_text))) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(palette().color(QPalette::WindowText));
    drawElidedLine(painter, rect(), _text, layoutDirection());
}

}  // namespace zarvo::ui
