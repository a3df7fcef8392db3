#pragma once

// A stream that replays its latest value: a holder of the last published value plus its listeners.

#include "core/state/container.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo::state {

// A new listener receives the latest value at once (inside `listen`), if one was published, and
// then every later one. Values published while listeners are being called are delivered after the
// current round, in order. Listeners may subscribe or unsubscribe while being called. Touched only
// on the main thread.
template <class T>
class ValueStream {
public:
    using Listener = std::function<void(const T&)>;

    ValueStream() = default;
    ValueStream(const ValueStream&) = delete;
    ValueStream& operator=(const ValueStream&) = delete;

    void add(T value) {
        auto shared = _shared;
        shared->latest = value;
        shared->pending.push_back(std::move(value));
        if (shared->notifying) return;
        shared->notifying = true;
        while (!shared->pending.empty()) {
            const T next = std::move(shared->pending.front());
            shared->pending.pop_front();
            const auto snapshot = shared->listeners;
            for (const auto& entry : snapshot)
                if (entry->active) entry->callback(next);
        }
        shared->notifying = false;
    }

    // The latest published value, if any.
    const std::optional<T>& value() const { return _shared->latest; }
    std::size_t listenerCount() const { return _shared->listeners.size(); }

    // The subscription may outlive the stream.
    Subscription listen(Listener callback) {
        auto entry = std::make_shared<Entry>(Entry{std::move(callback), true});
        _shared->listeners.push_back(entry);
        if (_shared->latest) {
            const T replay = *_shared->latest;
            entry->callback(replay);
        }
        std::weak_ptr<Shared> weak = _shared;
        return Subscription([weak, entry] {
            entry->active = false;
            if (auto shared = weak.lock()) std::erase(shared->listeners, entry);
        });
    }

private:
    struct Entry {
        Listener callback;
        bool active = true;
    };
    struct Shared {
        std::optional<T> latest;
        std::vector<std::shared_ptr<Entry>> listeners;
        std::deque<T> pending;
        bool notifying = false;
    };
    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

}  // namespace zarvo::state
