/*
 * Animates the block's maximum height between 0 and its size hint. setShown() records the target
 * and starts from the present height; finish() applies the target, whether the animation ran out
 * or was skipped.
 */
#include "ui/widget/height_reveal.h"

#include "ui/theme/theme.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace zarvo::ui {

HeightReveal::HeightReveal(QWidget* block, std::chrono::milliseconds duration)
    : QObject(block), _block(block), _animation(new QPropertyAnimation(block, "maximumHeight", this)), _duration(duration),
      _shown(!block->isHidden()) {
    _animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_animation, &QPropertyAnimation::finished, this, &HeightReveal::finish);
}

bool HeightReveal::running() const { return _animation->state() == QAbstractAnimation::Running; }

void HeightReveal::setShown(bool shown, bool animate) {
    const bool wasRunning = running();
    // While a change runs, even a call for the same state goes on, so `animate` false can end it
    // at once.
    if (shown == _shown && !wasRunning) return;
    _shown = shown;
    const int ms = animate ? Animations::ms(_duration) : 0;
    // From the height it has now: its full height, none, or wherever a running change left it.
    const int from = wasRunning ? _block->maximumHeight() : (_block->isHidden() ? 0 : _block->height());
    _animation->stop();
    if (ms == 0) {
        finish();
        return;
    }
    const int full = _block->sizeHint().height();
    // Limited before it is made visible, so a hidden block does not appear at full height first.
    _block->setMaximumHeight(from);
    _block->setVisible(true);
    _animation->setDuration(ms);
    _animation->setStartValue(from);
    _animation->setEndValue(shown ? full : 0);
    _animation->start();
}

void HeightReveal::finish() {
    _block->setVisible(_shown);
    _block->setMaximumHeight(QWIDGETSIZE_MAX);
}

}  // namespace zarvo::ui
