#include "ui/widget/animated_text.h"

#include "ui/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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
    const double scaleX = 0.88 + 0.12 * _progress;
    const double dy = -0.2 * area.height() * (1.0 - _progress);
    p.translate(area.center().x(), area.center().y() + dy);
    p.scale(scaleX, 1.0);
    p.translate(-area.center().x(), -area.center().y());
    p.drawText(area, Qt::AlignCenter, _text);
    p.restore();
}

Skeleton::Skeleton(QWidget* parent) : QWidget(parent) { setFixedSize(48, 18); }

void Skeleton::paintBar(QPainter& p) {
    QColor hint = palette().color(QPalette::PlaceholderText);
    hint.setAlphaF(0.16f);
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

ShimmerSkeleton::ShimmerSkeleton(int width, int height, int durationMs, QWidget* parent)
    : Skeleton(parent), _size(width, height), _sweep(new QVariantAnimation(this)) {
    setFixedSize(_size);
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(std::max(1, durationMs));
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _phase = v.toDouble();
        update();
    });
}

// A hidden placeholder (the value it stands for has come) wakes nothing.
void ShimmerSkeleton::showEvent(QShowEvent* event) {
    Skeleton::showEvent(event);
    if (Animations::enabled() && _sweep->state() != QAbstractAnimation::Running) _sweep->start();
}

void ShimmerSkeleton::hideEvent(QHideEvent* event) {
    Skeleton::hideEvent(event);
    _sweep->stop();
}

void ShimmerSkeleton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBar(p);
    const QRectF bar(QPointF((width() - 48) / 2.0, (height() - 18) / 2.0), QSizeF(48, 18));
    // A band a bar's width long sweeping from before the bar's start to past its end.
    const double x = bar.left() - bar.width() + 2 * bar.width() * _phase;
    QLinearGradient band(x, 0, x + bar.width(), 0);
    QColor shine = palette().color(QPalette::Highlight);
    QColor clear = shine;
    clear.setAlphaF(0);
    shine.setAlphaF(0.35f);
    band.setColorAt(0, clear);
    band.setColorAt(0.5, shine);
    band.setColorAt(1, clear);
    QPainterPath clip;
    clip.addRoundedRect(bar, 8, 8);
    p.setClipPath(clip);
    p.fillRect(bar, band);
}

}  // namespace zarvo::ui
