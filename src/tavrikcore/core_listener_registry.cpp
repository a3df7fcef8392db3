/*
 * Keeps running streams by key and routes replacement, failure and stopping through one removal
 * step. Each start gets a fresh id that its error handler carries along, so a late error from a
 * replaced stream cannot remove its successor.
 */
#include "tavrikcore/core_listener_registry.h"

namespace zarvo {

state::Subscription holdingStream(StreamSubscription stream) {
    auto held = std::make_shared<StreamSubscription>(std::move(stream));
    return state::Subscription([held] { held->cancel(); });
}

CoreListenerRegistry::CoreListenerRegistry(log::Logger log) : _listeners(std::make_shared<Listeners>(std::move(log))) {}

void CoreListenerRegistry::Listeners::end(const QString& key, std::optional<std::uint64_t> id) {
    const auto found = running.find(key);
    if (found == running.end() || (id && found->second.id != *id)) return;
    // Out of the map first: closing may start or stop other listeners.
    auto ended = std::move(found->second.subscription);
    running.erase(found);
    // Empty when the stream failed while still being made: there is nothing to close yet.
    if (ended) ended->close();
}

void CoreListenerRegistry::listenSingle(const QString& key, const Factory& make, ErrorHandler onError) {
    // Stopping goes by prefix, so restarting a running "a" also ends "ab"; if "a" is not running,
    // "ab" goes on.
    if (_listeners->running.contains(key)) stopListenSingle(key);
    const auto id = _listeners->nextId++;
    // The placeholder goes in before make runs, so that an error raised inside make finds an entry
    // to remove.
    _listeners->running[key] = Listener{id, std::nullopt};
    std::weak_ptr<Listeners> weak = _listeners;
    auto subscription = make([weak, key, id, onError](const ErrorObject& error) {
        auto listeners = weak.lock();
        if (!listeners) return;
        listeners->log.error(QStringLiteral("Stream error: ") + error.toString());
        // The handler may already restart the key: the new listener has another id, so the end
        // call below leaves it alone.
        if (onError) onError(error);
        listeners->end(key, id);
    });
    const auto found = _listeners->running.find(key);
    if (found != _listeners->running.end() && found->second.id == id)
        found->second.subscription = std::move(subscription);
    // Otherwise the stream failed while it was being made and the key is gone: the new
    // subscription closes here.
}

void CoreListenerRegistry::stopListenSingle(const QString& prefix) {
    // Keys are collected first because end erases from the map being walked. One that has gone by
    // its turn is skipped there.
    QStringList keys;
    for (const auto& [key, listener] : _listeners->running)
        if (key.startsWith(prefix)) keys.append(key);
    for (const auto& key : keys) _listeners->end(key);
}

QStringList CoreListenerRegistry::keys() const {
    QStringList keys;
    for (const auto& [key, listener] : _listeners->running) keys.append(key);
    return keys;
}

}  // namespace zarvo
