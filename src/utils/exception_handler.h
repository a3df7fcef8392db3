#pragma once

#include "core/model/error_object.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <type_traits>

namespace zarvo {

namespace detail {
template <class T>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
}  // namespace detail

// Turns thrown errors into failure values. Repositories derive from it.
class ExceptionHandler {
public:
    // Runs `run` (a callable yielding QCoro::Task<std::expected<R, F>>) and yields its result as it
    // is, a failure included. Anything `run` throws, before or while it is awaited, becomes the
    // failure `onError(error, stackTrace)`; nothing is rethrown. `onError` must not throw.
    template <class Run, class OnError>
    static auto exceptionHandler(Run run, OnError onError)
        -> QCoro::Task<typename detail::TaskValue<std::invoke_result_t<Run&>>::type> {
        using Result = typename detail::TaskValue<std::invoke_result_t<Run&>>::type;
        std::optional<Result> result;
        try {
            auto task = run();
            result.emplace(co_await std::move(task));
        } catch (...) {
            result.emplace(std::unexpect, onError(ErrorObject::fromCurrentException(), std::optional<QString>()));
        }
        co_return std::move(*result);
    }
};

// Turns the error events of a stream of R into failure results, in their place: every value v
// becomes the result v, every error (with its stack trace when known) one failure result
// `onError(error, stackTrace)`. The source stays subscribed, so values after an error keep coming.
template <class R, class F>
class StreamExceptionHandler {
public:
    using Sink = std::function<void(std::expected<R, F>)>;
    using OnError = std::function<F(const ErrorObject& error, const std::optional<QString>& stackTrace)>;

    StreamExceptionHandler(OnError onError, Sink sink) : _onError(std::move(onError)), _sink(std::move(sink)) {}

    void onData(R value) const { _sink(std::move(value)); }
    void onError(const ErrorObject& error, const std::optional<QString>& stackTrace = std::nullopt) const {
        _sink(std::unexpected(_onError(error, stackTrace)));
    }
    template <class E>
        requires(!std::same_as<std::decay_t<E>, ErrorObject>)
    void onError(const E& error, const std::optional<QString>& stackTrace = std::nullopt) const {
        onError(ErrorObject(error), stackTrace);
    }

private:
    OnError _onError;
    Sink _sink;
};

template <class R, class F>
StreamExceptionHandler<R, F> handleExceptions(typename StreamExceptionHandler<R, F>::OnError onError,
                                              typename StreamExceptionHandler<R, F>::Sink sink) {
    return StreamExceptionHandler<R, F>(std::move(onError), std::move(sink));
}

}  // namespace zarvo
