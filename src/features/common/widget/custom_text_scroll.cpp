/*
 * Draws one line of text and, when it is wider than the widget, moves it slowly to its end and
 * back with a pause at each end. A chain of single scheduled ticks drives this: each runs step()
 * and schedules the next while the text overflows. restart() puts position, direction and clock
 * back to the start, and is used for new text, a new font and a resize that changes whether the
 * text fits.
 */
#include "features/common/widget/custom_text_scroll.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zarvo {

CustomTextScroll::CustomTextScroll(QString text, QWidget* parent, state::Scheduler& scheduler)
    : QWidget(parent), _text(std::move(text)), _scheduler(scheduler) {
    setObjectName(QStringLiteral("CustomTextScroll"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restart();
}

CustomTextScroll::~CustomTextScroll() { stopTicks(); }

void CustomTextScroll::scheduleTick() {
    // The weak pointer tells a callback that still runs after destruction to leave before it
    // touches a member.
    _tick = _scheduler.schedule(std::chrono::milliseconds(kTickMs), [this, alive = std::weak_ptr<const bool>(_alive)] {
        if (alive.expired()) return;
        // Cleared before step(), so that a tick found afterwards can only be one that step()
        // scheduled through restart(). Otherwise two chains could run at once.
        _tick.reset();
        step();
        // A step that started over has scheduled its own tick, or stopped.
        if (!_tick && overflow() > 0) scheduleTick();
    });
}

void CustomTextScroll::stopTicks() {
    if (!_tick) return;
    _scheduler.cancel(*_tick);
    _tick.reset();
}

void CustomTextScroll::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    restart();
}

double CustomTextScroll::overflow() const {
    const double wide = QFontMetricsF(font()).horizontalAdvance(_text);
    return std::max(0.0, wide - width());
}

QSize CustomTextScroll::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(_text))), int(std::ceil(metrics.height()))};
}

// A minimum width of zero lets a layout make the widget narrower than its text, which is what sets
// off the scrolling.
QSize CustomTextScroll::minimumSizeHint() const { return {0, int(std::ceil(QFontMetricsF(font()).height()))}; }

void CustomTextScroll::restart() {
    _offset = 0;
    _direction = 1;
    _elapsed = 0;
    _pausedUntil = kPauseMs;
    // The height follows the font, and a font change comes through here as well.
    setFixedHeight(int(std::ceil(QFontMetricsF(font()).height())));
    stopTicks();
    if (overflow() > 0) scheduleTick();
    update();
}

void CustomTextScroll::step() {
    _elapsed += kTickMs;
    // The clock runs on during a pause; only the movement waits.
    if (_elapsed < _pausedUntil) return;
    // Measured at each step, so a resize during the scroll moves the turning point without a
    // restart.
    const double limit = overflow();
    if (limit <= 0) {
        restart();
        return;
    }
    _offset += _direction * kSpeed * kTickMs / 1000.0;
    // With a limit of 20, a step that reaches 20.4 is put back to 20, the direction turns to -1
    // and the pause begins; at 0 the same happens the other way.
    if (_offset >= limit || _offset <= 0) {
        _offset = std::clamp(_offset, 0.0, limit);
        _direction = -_direction;
        _pausedUntil = _elapsed + kPauseMs;
    }
    update();
}

void CustomTextScroll::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    painter.drawText(QPointF(-_offset, metrics.ascent()), _text);
}

void CustomTextScroll::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) restart();
    QWidget::changeEvent(event);
}

void CustomTextScroll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A tick should be pending exactly while the text overflows. Restarting only when the two
    // disagree keeps the scroll position during a resize that leaves the text too wide.
    if ((overflow() > 0) != _tick.has_value()) restart();
}

}  // namespace zarvo
