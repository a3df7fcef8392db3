#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace zarvo {

// An awaitable that suspends a coroutine until its trigger is called; later calls do nothing. The
// coroutine resumes on the next turn of the event loop, never inside the caller of the trigger, so
// a trigger may be called from a signal of an object that the resumed coroutine then deletes.
class OneShotWaiter {
public:
    OneShotWaiter() : _state(std::make_shared<State>()) {}

    std::function<void()> trigger() const {
        return [state = _state] {
            if (state->fired) return;
            state->fired = true;
            if (auto handle = std::exchange(state->handle, {}))
                QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                          Qt::QueuedConnection);
        };
    }
    bool fired() const { return _state->fired; }

    bool await_ready() const noexcept { return _state->fired; }
    void await_suspend(std::coroutine_handle<> handle) { _state->handle = handle; }
    void await_resume() const noexcept {}

private:
    struct State {
        bool fired = false;
        std::coroutine_handle<> handle;
    };
    std::shared_ptr<State> _state;
};

}  // namespace zarvo
