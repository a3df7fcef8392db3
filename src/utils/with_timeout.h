#pragma once

#include "core/state/one_shot.h"

#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace zarvo {

// The time limit of an awaited operation passed first. The operation itself goes on.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(std::chrono::milliseconds limit)
        : std::runtime_error("TimeoutException after " + std::to_string(limit.count()) + "ms: Future not completed") {}
};

namespace detail {
// Fills `outcome` with what `task` ends with.
template <class T>
QCoro::Task<> settleWith(state::OneShot<T> outcome, QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.set();
        } else {
            auto value = co_await task;
            outcome.set(std::move(value));
        }
    } catch (...) {
        outcome.fail(std::current_exception());
    }
}
}  // namespace detail

// Awaits `task` for at most `limit`; throws TimeoutError when the limit passes first. The task is
// not cancelled: it runs on and its outcome is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    state::OneShot<T> outcome;
    detail::settleWith<T>(outcome, std::move(task));
    if (!outcome.filled()) {
        QTimer::singleShot(limit, [outcome, limit] { outcome.fail(std::make_exception_ptr(TimeoutError(limit))); });
    }
    if constexpr (std::is_void_v<T>) {
        co_await outcome;
    } else {
        T& value = co_await outcome;
        co_return std::move(value);
    }
}

}  // namespace zarvo
