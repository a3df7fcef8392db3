#pragma once

#include "core/model/error_object.h"
#include "core/state/container.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace zarvo {

// What a stream of the core service delivers, on the main thread: values, then at most one of an
// error or the end; either one ends the stream. Values are handed over by value, so a large one
// can move along a chain of streams without being copied.
template <class T>
struct StreamObserver {
    std::function<void(T)> onData;
    std::function<void(const ErrorObject&)> onError;
    std::function<void()> onDone;
};

// A stream that starts its work when listened to, once per listener. Closing the subscription
// stops the deliveries and the work behind them. A replayed latest value may arrive inside
// `listen`; an end or error never does.
template <class T>
class CoreStream {
public:
    using Start = std::function<state::Subscription(StreamObserver<T>)>;

    explicit CoreStream(Start start) : _start(std::move(start)) {}

    state::Subscription listen(StreamObserver<T> observer) const { return _start(std::move(observer)); }

    // A stream that ends without values.
    static CoreStream empty() {
        return CoreStream([](StreamObserver<T> observer) { return later([observer] { if (observer.onDone) observer.onDone(); }); });
    }
    // A stream that fails with `error`.
    static CoreStream failed(ErrorObject error) {
        return CoreStream([error](StreamObserver<T> observer) {
            return later([observer, error] { if (observer.onError) observer.onError(error); });
        });
    }

private:
    // Runs `fn` on the next turn of the event loop unless the subscription was closed first.
    static state::Subscription later(std::function<void()> fn) {
        auto open = std::make_shared<bool>(true);
        QTimer::singleShot(0, QCoreApplication::instance(), [open, fn] {
            if (*open) fn();
        });
        return state::Subscription([open] { *open = false; });
    }

    Start _start;
};

}  // namespace zarvo
