#pragma once

// Large values freed off the main thread, and the freed memory given back to the system. Freeing
// a message of tens of thousands of entries takes longer than a frame; and glibc keeps the pages
// it freed (in every thread's arena) until it is asked to trim them, so a process that once held
// a few large lists would stay at its peak.

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace zarvo {

// Asks a worker of Qt's global pool to give the heap's free pages back to the system, once the
// requests have been quiet for 40 ms (at most a second after the first one waiting; the worker
// waits), so the trim does not hold the heap's locks while the event loop shows what freed the
// memory; a call while one is waiting adds nothing. Without an application, at once.
void trimHeapSoon();

namespace detail {
// Runs `work` on a worker of Qt's global pool, or here once the application is gone.
template <class Work>
void onWorker(Work&& work) {
    if (QCoreApplication::instance()) {
        if (auto* pool = QThreadPool::globalInstance()) {
            pool->start(std::forward<Work>(work));
            return;
        }
    }
    work();
}
}  // namespace detail

// Destroys `value` on a worker, then trims the heap.
template <class T>
void releaseInBackground(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    detail::onWorker([held = std::move(held)]() mutable {
        held.reset();
        trimHeapSoon();
    });
}

// Takes `owned` (new, not null): the last owner, on whichever thread it lets go, hands it to a
// worker to be destroyed, and the heap is trimmed after it.
template <class T>
std::shared_ptr<T> ownedReleasedInBackground(T* owned) {
    return std::shared_ptr<T>(owned, [](T* held) {
        detail::onWorker([held] {
            delete held;
            trimHeapSoon();
        });
    });
}

// `value` shared, released as `ownedReleasedInBackground` says.
template <class T>
std::shared_ptr<const T> shareReleasedInBackground(T value) {
    return ownedReleasedInBackground<const T>(new T(std::move(value)));
}

}  // namespace zarvo
