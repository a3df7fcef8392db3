/*
 * Draws one line of text that a subclass supplies and turns mouse, key and context-menu input into
 * two callbacks. A left press starts the hold timer, and running out of time calls the long-press
 * callback. A left release is a tap only while the hold is still pending, so one press doesn't
 * cause both. The texts and the fade progress are asked for on each paint, so a subclass has to
 * request the repaint when they change.
 */
#include "features/proxy/widget/tappable_text.h"

#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <cmath>

namespace zarvo {

TappableText::TappableText(QWidget* parent, state::Scheduler& scheduler)
    : QWidget(parent), _hold([this] {
          if (_onLongPress) _onLongPress();
      }, kLongPress, scheduler) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProperty("role", QStringLiteral("labelMedium"));
}

QSize TappableText::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Takes the wider of the two texts, so that neither needs cutting while they cross-fade.
    const qreal text = std::max(metrics.horizontalAdvance(currentText()), metrics.horizontalAdvance(fadingText()));
    // The 9 covers the 4 pixels painting leaves free on each side, plus 1 spare: a text 50.2 wide
    // asks for 51 + 9 = 60 and gets 52.
    return {int(std::ceil(text)) + 9, fontMetrics().height() + 4};
}

QSize TappableText::minimumSizeHint() const { return {24, fontMetrics().height() + 4}; }

void TappableText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(hasFocus() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QRect area = rect().adjusted(4, 0, -4, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    const double progress = fadeProgress();
    if (progress < 1.0 && !fadingText().isEmpty()) {
        painter.setOpacity(1.0 - progress);
        ui::drawElidedLine(painter, area, fadingText(), layoutDirection(), textDirection());
    }
    // At progress 0.25 the old text is drawn at 0.75 and the current one at 0.25.
    painter.setOpacity(progress);
    ui::drawElidedLine(painter, area, currentText(), layoutDirection(), textDirection());
}

void TappableText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _hold.press();
}

void TappableText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Has to be read before the cancel, which ends the pending hold.
    const bool wasHolding = _hold.pending();
    _hold.cancel();
    if (wasHolding && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void TappableText::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableText::contextMenuEvent(QContextMenuEvent*) {
    if (_onLongPress) _onLongPress();
}

}  // namespace zarvo
