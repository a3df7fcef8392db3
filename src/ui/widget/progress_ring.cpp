/*
 * Draws a three-quarter arc whose start angle a timer advances. The timer runs only between the
 * show and hide events, so a hidden ring causes no repaints.
 */
#include "ui/widget/progress_ring.h"

#include "ui/theme/theme.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace zarvo::ui {

ProgressRing::ProgressRing(int size, QWidget* parent) : QWidget(parent), _size(size), _timer(new QTimer(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Eight degrees every 16 ms is 45 steps, about 0.72 s a turn; 352 wraps to 0.
        _angle = (_angle + 8) % 360;
        update();
    });
}

QSize ProgressRing::sizeHint() const { return {_size, _size}; }

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int stroke = std::max(2, _size / 10);
    QPen pen(palette().color(QPalette::Highlight), stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The pen is centred on the arc, so the inset keeps its outer half inside the widget.
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts sixteenths of a degree counter-clockwise; the minus sign makes the arc turn
    // clockwise.
    p.drawArc(box, -_angle * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Animations::enabled()) _timer->start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer->stop();
}

}  // namespace zarvo::ui
