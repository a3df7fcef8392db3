/*
 * Paints the base placeholder bar and a moving band of light over it. A looping animation drives
 * `_phase` from 0 to 1 and asks for a repaint at each change, and `paintEvent` turns the phase
 * into the band's position. The animation starts on show, if animations are enabled, and stops on
 * hide.
 */
#include "ui/widget/shimmer_skeleton.h"

#include "ui/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace zarvo::ui {

ShimmerSkeleton::ShimmerSkeleton(int width, int height, int durationMs, QWidget* parent)
    : Skeleton(parent), _size(width, height), _sweep(new QVariantAnimation(this)) {
    setFixedSize(_size);
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(std::max(1, durationMs));
    // A loop count of -1 repeats until `stop`.
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _phase = v.toDouble();
        update();
    });
}

void ShimmerSkeleton::setBackdrop(std::function<QColor(const QPalette&)> backdrop) {
    _backdrop = std::move(backdrop);
    // The attribute tells Qt not to draw what lies behind, which holds only while `paintEvent`
    // fills the whole rectangle; an empty function turns it off again.
    setAttribute(Qt::WA_OpaquePaintEvent, bool(_backdrop));
    update();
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
    if (_backdrop) p.fillRect(rect(), _backdrop(palette()));
    paintBar(p);
    // The same rectangle and radius as in `Skeleton::paintBar`; they must change together, or the
    // band no longer matches the bar.
    const QRectF bar(QPointF((width() - 48) / 2.0, (height() - 18) / 2.0), QSizeF(48, 18));
    // A band a bar's width long sweeping from before the bar's start to past its end.
    const double x = bar.left() - bar.width() + 2 * bar.width() * _phase;
    // With the bar's left edge at 0, the band starts at -48 for phase 0, covers the bar exactly at
    // 0.5 and starts at 48, just past it, at 1.
    QLinearGradient band(x, 0, x + bar.width(), 0);
    QColor shine = palette().color(QPalette::Highlight);
    // The same colour with zero alpha, so the edges fade without changing hue.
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
