/*
 * Draws one centred line and cross-fades it when the text changes. setText() keeps the old text
 * and runs `_progress` from 0 to 1; each step repaints, and paintEvent() works out opacity, width
 * and offset from `_progress` alone.
 */
#include "ui/widget/animated_text.h"

#include "ui/theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace zarvo::ui {

AnimatedText::AnimatedText(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toDouble();
        update();
    });
}

void AnimatedText::setText(const QString& text) {
    if (text == _text) return;
    _previous = _text;
    _text = text;
    updateGeometry();
    const int ms = Animations::ms(std::chrono::milliseconds(250));
    _animation->stop();
    // No animation step will come to move the progress, so the end state is set by hand.
    if (ms == 0) {
        _progress = 1.0;
        update();
        return;
    }
    _progress = 0.0;
    _animation->setDuration(ms);
    _animation->start();
}

QSize AnimatedText::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(_text) + 2, fm.height()};
}

void AnimatedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(palette().color(foregroundRole()));
    const QRectF area = rect();
    if (_progress < 1.0 && !_previous.isEmpty()) {
        p.setOpacity(1.0 - _progress);
        p.drawText(area, Qt::AlignCenter, _previous);
    }
    p.setOpacity(_progress);
    p.save();
    // Halfway, in an area 20 high, the scale is 0.94 and the text stands 2 above its place.
    const double scaleX = 0.88 + 0.12 * _progress;
    const double dy = -0.2 * area.height() * (1.0 - _progress);
    // The centre goes to the origin and back, so the text widens from its middle and not from the
    // left edge.
    p.translate(area.center().x(), area.center().y() + dy);
    p.scale(scaleX, 1.0);
    p.translate(-area.center().x(), -area.center().y());
    p.drawText(area, Qt::AlignCenter, _text);
    p.restore();
}

}  // namespace zarvo::ui
