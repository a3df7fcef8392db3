#pragma once

#include "core/logger/logger.h"
#include "core/model/error_object.h"
#include "core/state/container.h"
#include "tavrikcore/grpc/server_stream.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zarvo {

// A subscription that keeps `stream` running until it is closed.
state::Subscription holdingStream(StreamSubscription stream);

// The core service's running stream listeners, at most one per key. A listener is made by a
// function that opens its stream, reports a stream error through the handler it is given and
// yields the subscription that keeps it running. Destroying the registry stops every listener.
// Main thread only.
class CoreListenerRegistry {
public:
    using ErrorHandler = std::function<void(const ErrorObject&)>;
    using Factory = std::function<state::Subscription(ErrorHandler streamError)>;

    // Stream errors are logged on `log` as "Stream error: " followed by the error.
    explicit CoreListenerRegistry(log::Logger log);

    // Stops the key's listener, if any (with every other key that begins with it), then starts the
    // new one. On a stream error: logs it, calls `onError`, stops the listener and forgets the
    // key; a listener that has been replaced meanwhile is left running. A stream that fails while
    // it is being made leaves no key.
    void listenSingle(const QString& key, const Factory& make, ErrorHandler onError = {});
    // Stops and forgets every listener whose key begins with `prefix`.
    void stopListenSingle(const QString& prefix);
    // The keys of the running listeners, in key order.
    QStringList keys() const;

private:
    struct Listener {
        std::uint64_t id = 0;
        std::optional<state::Subscription> subscription;
    };
    // Shared with the error handlers, which hold it weakly: one that fires after the registry is
    // gone does nothing.
    struct Listeners {
        explicit Listeners(log::Logger log) : log(std::move(log)) {}
        // Forgets the key's listener (when it is still `id`, if given) and stops it.
        void end(const QString& key, std::optional<std::uint64_t> id = std::nullopt);

        log::Logger log;
        std::map<QString, Listener> running;
        std::uint64_t nextId = 1;
    };

    std::shared_ptr<Listeners> _listeners;
};

}  // namespace zarvo
