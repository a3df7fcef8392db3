#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zarvo {

// Queues `fn` on the Qt main thread's event loop. Safe to call from any thread (gRPC's callback
// threads use it to hand results over at once). Dropped when no application object existed at
// the first call.
void postToMainThread(std::function<void()> fn);

namespace detail {

// A value that arrives later on the main thread, with the coroutine that waits for it.
// Touched only on the main thread.
template <class T>
class MainThreadSlot {
public:
    void set(T value) {
        _value = std::move(value);
        if (auto waiter = std::exchange(_waiter, {})) waiter.resume();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<MainThreadSlot> slot) : _slot(std::move(slot)) {}
        bool await_ready() const noexcept { return _slot->_value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { _slot->_waiter = waiter; }
        T await_resume() { return std::move(*_slot->_value); }

    private:
        std::shared_ptr<MainThreadSlot> _slot;
    };

private:
    std::optional<T> _value;
    std::coroutine_handle<> _waiter;
};

}  // namespace detail
}  // namespace zarvo
