#include "ui/widget/elided_label.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace zarvo::ui {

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
    // In the widget's direction the painter turns a leading alignment to the right in a
    // right-to-left layout (and would turn an explicit right to the left).
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(rect(), int(Qt::AlignLeading | Qt::AlignVCenter), shownText());
}

}  // namespace zarvo::ui
