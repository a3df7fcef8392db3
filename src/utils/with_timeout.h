#pragma once

#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace zarvo {

// The time limit of an awaited operation passed first. The operation itself goes on.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(std::chrono::milliseconds limit)
        : std::runtime_error("TimeoutException after " + std::to_string(limit.count()) + "ms: Future not completed") {}
};

namespace detail {
template <class T>
struct Race {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;

    void wake() {
        if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
};

template <class T>
struct RaceAwaiter {
    std::shared_ptr<Race<T>> race;
    bool await_ready() const noexcept { return race->settled || race->timedOut; }
    void await_suspend(std::coroutine_handle<> h) { race->waiter = h; }
    void await_resume() const noexcept {}
};

template <class T>
QCoro::Task<> runRace(std::shared_ptr<Race<T>> race, QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            race->value.emplace();
        } else {
            race->value.emplace(co_await task);
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settled = true;
    if (!race->timedOut) race->wake();
}
}  // namespace detail

// Awaits `task` for at most `limit`; throws TimeoutError when the limit passes first. The task is
// not cancelled: it runs on and its outcome is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<detail::Race<T>>();
    detail::runRace<T>(race, std::move(task));
    if (!race->settled) {
        QTimer::singleShot(limit, [race] {
            if (race->settled) return;
            race->timedOut = true;
            race->wake();
        });
    }
    detail::RaceAwaiter<T> awaiter{race};
    co_await awaiter;
    if (!race->settled) throw TimeoutError(limit);
    if (race->error) std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*race->value);
}

}  // namespace zarvo
