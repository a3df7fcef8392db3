#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zarvo {

// Lets one run of an action go at a time: a run asked for while one goes calls `onBusy` instead.
// The flag is set before the action's first wait and cleared when it ends, also by an error,
// which goes on to whoever awaits the run.
class SingleCall {
public:
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, std::function<void()> onBusy) {
        auto running = _running;
        if (*running) {
            if (onBusy) onBusy();
            co_return;
        }
        *running = true;
        try {
            auto acting = action();
            co_await acting;
        } catch (...) {
            *running = false;
            throw;
        }
        *running = false;
    }

    bool running() const { return *_running; }

private:
    std::shared_ptr<bool> _running = std::make_shared<bool>(false);
};

}  // namespace zarvo
