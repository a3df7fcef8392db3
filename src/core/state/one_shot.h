#pragma once

// The one awaitable of the app's own code: a slot that is filled once and awaited by any number of
// coroutines.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zarvo::state {

// A value (or an error) that arrives once. Copies share one slot: give a copy to whoever fills it
// (a callback, a signal, a timer) and await another. The first `set` or `fail` wins; later ones
// return false and change nothing.
//
// Every waiter resumes on a later turn of the main thread's event loop, never inside `set`/`fail`:
// whoever fills the slot (a signal of an object the waiter then deletes, a time limit, a settling
// entry) has returned before the waiter runs. A waiter that awaits a filled slot goes on at once.
//
// Only a named slot can be awaited (`co_await` of a temporary does not compile):
//     state::OneShot<int> reply;
//     start(reply);
//     int& value = co_await reply;  // a reference into the slot; throws what `fail` gave
// The awaiter holds a raw pointer into the slot's state, which the named slot keeps alive while
// the coroutine waits; it is trivially destructible, so a compiler that destroys the awaiter of a
// `co_await` twice cannot harm a reference count. Main thread only.
template <class T = void>
class OneShot {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool filled() const { return value.has_value() || error; }
    };

public:
    OneShot() : _state(std::make_shared<State>()) {}

    // Fills the slot with a value (no argument for OneShot<void>); false when already filled.
    template <class... A>
    bool set(A&&... value) const {
        if (_state->filled()) return false;
        _state->value.emplace(std::forward<A>(value)...);
        wake(*_state);
        return true;
    }
    // Fills the slot with an error that every waiter throws; false when already filled.
    bool fail(std::exception_ptr error) const {
        if (_state->filled()) return false;
        _state->error = std::move(error);
        wake(*_state);
        return true;
    }
    bool filled() const { return _state->filled(); }

    class Awaiter {
    public:
        explicit Awaiter(State* state) noexcept : _state(state) {}
        bool await_ready() const noexcept { return _state->filled(); }
        void await_suspend(std::coroutine_handle<> waiter) { _state->waiters.push_back(waiter); }
        decltype(auto) await_resume() const {
            if (_state->error) std::rethrow_exception(_state->error);
            if constexpr (!std::is_void_v<T>) return static_cast<T&>(*_state->value);
        }

    private:
        State* _state;
    };
    static_assert(std::is_trivially_destructible_v<Awaiter>);

    Awaiter operator co_await() const& noexcept { return Awaiter(_state.get()); }
    // Awaiting a temporary slot would leave its state to the awaiter: await a named slot.
    Awaiter operator co_await() const&& = delete;

private:
    static void wake(State& state) {
        auto* app = QCoreApplication::instance();
        for (auto waiter : std::exchange(state.waiters, {})) {
            if (app)
                QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            else
                waiter.resume();  // no event loop to return to: nothing else can run first
        }
    }

    std::shared_ptr<State> _state;
};

}  // namespace zarvo::state
