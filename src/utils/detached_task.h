#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace zarvo {

// Receives the exception of a coroutine that was started without anyone awaiting it. The app
// hands it to the crash recorder, like an exception that escapes an event handler; until one is
// set, the exception is written as a critical message.
using DetachedErrorHandler = std::function<void(std::exception_ptr)>;
void setDetachedErrorHandler(DetachedErrorHandler handler);
void reportDetachedError(std::exception_ptr error);

namespace detail {
template <class T>
QCoro::Task<> watchDetached(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (...) {
        reportDetachedError(std::current_exception());
    }
}
}  // namespace detail

// Lets `task` run on by itself. QCoro keeps the exception of a task in the task, so a dropped
// task would lose it: this is the one way to start work that nobody awaits.
template <class T>
void startDetached(QCoro::Task<T> task) {
    detail::watchDetached<T>(std::move(task));
}

}  // namespace zarvo
