#pragma once

#include "core/state/scheduler.h"

#include <QPoint>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo::ui {

// A press held down for a while: the owner reports the press, the moves and the release from its
// own event handlers, and `onHeld` runs once when the press lasts the hold time. The hold runs on a
// scheduler, so tests step it (`state::ManualScheduler`) instead of waiting.
class LongPress final {
public:
    static constexpr std::chrono::milliseconds kHold{500};

    // `onHeld` returns whether it took the press (a press taken is no tap; see `fired()`).
    LongPress(std::function<bool()> onHeld, std::chrono::milliseconds hold = kHold,
              state::Scheduler& scheduler = state::Scheduler::system());
    // `onHeld` always takes the press.
    LongPress(std::function<void()> onHeld, std::chrono::milliseconds hold = kHold,
              state::Scheduler& scheduler = state::Scheduler::system());
    ~LongPress();
    LongPress(const LongPress&) = delete;
    LongPress& operator=(const LongPress&) = delete;

    // A press at `at` (in the owner's coordinates): starts the hold again and forgets a past one.
    void press(QPoint at = {});
    // A move of the pressed pointer: one the start-drag distance away from the press ends the hold.
    void moveTo(QPoint at);
    // Ends the hold (a release, a leave, a hide); whether it fired stays known until the next press.
    void cancel();
    // Ends the hold and forgets that one fired: for a press that starts none.
    void reset();

    // The hold is running: the press has not lasted the hold time yet.
    bool pending() const { return _task.has_value(); }
    // The hold of this press ran out and `onHeld` took it.
    bool fired() const { return _fired; }
    std::chrono::milliseconds hold() const { return _hold; }

private:
    std::function<bool()> _onHeld;
    std::chrono::milliseconds _hold;
    state::Scheduler& _scheduler;
    std::optional<state::Scheduler::TaskId> _task;
    QPoint _pressedAt;
    bool _fired = false;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace zarvo::ui
