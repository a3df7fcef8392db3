#pragma once

// Work too long for one frame of the event loop, run on a worker thread of the process-wide pool.

#include "core/state/one_shot.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zarvo {

// Runs `work` on a worker thread and hands its result (or what it threw) back whole to the main
// thread's event loop, where the awaiting coroutine goes on, on a later turn. `work` runs on
// another thread: it takes copies, gives plain values back and touches nothing of the main
// thread's (no logger, no widget, no object living there). Without an application the work runs
// at once on the caller's thread.
template <class F, class T = std::invoke_result_t<F&>>
QCoro::Task<T> onWorkerThread(F work) {
    static_assert(!std::is_void_v<T> && !std::is_reference_v<T>, "the work gives back a value");
    if (!QCoreApplication::instance()) co_return work();
    state::OneShot<T> done;
    // Shared, so that handing it to the pool copies nothing that the work holds; only the worker
    // holds it, and lets it go once it has run: what the work took (a large text, a long list) is
    // freed there, not on the main thread.
    auto shared = std::make_shared<F>(std::move(work));
    QThreadPool::globalInstance()->start([done, shared = std::move(shared)]() mutable {
        auto result = std::make_shared<std::optional<T>>();
        std::exception_ptr error;
        try {
            result->emplace((*shared)());
        } catch (...) {
            error = std::current_exception();
        }
        shared.reset();
        // Filled on the main thread, as the slot wants; its waiter resumes there too.
        auto* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [done, result, error] {
                if (error)
                    done.fail(error);
                else
                    done.set(std::move(**result));
            },
            Qt::QueuedConnection);
    });
    T& value = co_await done;
    co_return std::move(value);
}

}  // namespace zarvo
