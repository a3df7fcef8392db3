/*
 * Times a press with at most one scheduler task. press() starts it, while cancel() or a far enough
 * moveTo() ends it; when it runs out, the result of `_onHeld` decides whether `_fired` stays set.
 */
#include "ui/widget/long_press.h"

#include <QApplication>

namespace zarvo::ui {

LongPress::LongPress(std::function<bool()> onHeld, std::chrono::milliseconds hold, state::Scheduler& scheduler)
    : _onHeld(std::move(onHeld)), _hold(hold), _scheduler(scheduler) {}

LongPress::LongPress(std::function<void()> onHeld, std::chrono::milliseconds hold, state::Scheduler& scheduler)
    : LongPress(std::function<bool()>([onHeld = std::move(onHeld)] {
                    if (onHeld) onHeld();
                    return true;
                }),
                hold, scheduler) {}

LongPress::~LongPress() { cancel(); }

void LongPress::press(QPoint at) {
    cancel();
    _fired = false;
    _pressedAt = at;
    _task = _scheduler.schedule(_hold, [this, alive = std::weak_ptr<const bool>(_alive)] {
        _task.reset();
        // Fired already while `onHeld` runs (a release it lets through is no tap); it may close the
        // owner, and this with it.
        _fired = true;
        // Called through a copy, since the member goes with this object if the handler destroys
        // it; `alive` then keeps `_fired` from being touched.
        const auto onHeld = _onHeld;
        const bool took = onHeld && onHeld();
        if (!took && !alive.expired()) _fired = false;
    });
}

void LongPress::moveTo(QPoint at) {
    // Both axes add up: a move by (6, 4) counts as 10.
    if (pending() && (at - _pressedAt).manhattanLength() >= QApplication::startDragDistance()) cancel();
}

void LongPress::cancel() {
    if (!_task) return;
    _scheduler.cancel(*_task);
    _task.reset();
}

void LongPress::reset() {
    cancel();
    _fired = false;
}

}  // namespace zarvo::ui
