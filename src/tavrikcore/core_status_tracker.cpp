/*
 * Turns the events of one core info stream into the current status and the published ones. A
 * report is published as it comes. An end by the core runs `listenerEnded` and then `streamDone`,
 * a cancel runs `listenerEnded` alone, and an error goes to the registry, whose error callback
 * here is `streamFailed`. The closures keep the client alive but not the tracker, and do nothing
 * once it is gone.
 */
#include "tavrikcore/core_status_tracker.h"

#include <utility>

namespace zarvo {

void CoreStatusTracker::publish(CoreStatus status) {
    // Copied first, because the next line moves `status` away.
    _current = status;
    _published.add(std::move(status));
}

void CoreStatusTracker::follow(CoreListenerRegistry& registry, const std::shared_ptr<CoreClient>& client) {
    std::weak_ptr<CoreStatusTracker> weak = weak_from_this();
    registry.listenSingle(
        QString::fromLatin1(kListenerKey),
        [weak, client](const CoreListenerRegistry::ErrorHandler& streamError) {
            // Runs once, whether the listener was replaced, failed or was ended by the core.
            auto ended = std::make_shared<bool>(false);
            // The flag is shared by the copies of `end`, so closing the subscription after
            // `onDone` does not report a second ending.
            auto end = [weak, ended] {
                if (std::exchange(*ended, true)) return;
                if (auto self = weak.lock()) self->listenerEnded();
            };
            StreamHandlers<tcore::CoreInfoResponse> handlers;
            handlers.onData = [weak](const tcore::CoreInfoResponse& response) {
                if (auto self = weak.lock()) self->received(response);
            };
            handlers.onError = [streamError](const GrpcError& error) { streamError(ErrorObject(error)); };
            handlers.onDone = [weak, end] {
                end();
                if (auto self = weak.lock()) self->streamDone();
            };
            // A `StreamSubscription` can only be moved; the shared pointer lets the closure below
            // be copied.
            auto held = std::make_shared<StreamSubscription>(client->coreInfoListener(tcommon::Empty(), std::move(handlers)));
            return state::Subscription([held, end] {
                held->cancel();
                end();
            });
        },
        [weak](const ErrorObject& error) {
            if (auto self = weak.lock()) self->streamFailed(error);
        });
}

void CoreStatusTracker::received(const tcore::CoreInfoResponse& response) {
    _log.debug(QStringLiteral("status"), QString::fromStdString(response.ShortDebugString()));
    publish(CoreStatus::fromCoreInfo(response));
}

void CoreStatusTracker::listenerEnded() {
    _log.error(QStringLiteral("status"), QStringLiteral("Canceld"));
    // Changes a started status only; any other stays as it is.
    if (_current == CoreStatus::started()) _current = CoreStatus::stopped();
}

void CoreStatusTracker::streamDone() {
    _log.error(QStringLiteral("status"), QStringLiteral("done"));
    tcore::CoreInfoResponse last;
    last.set_corestate(tcore::STOPPED);
    publish(CoreStatus::fromCoreInfo(last));
}

void CoreStatusTracker::streamFailed(const ErrorObject& error) {
    _log.error(QStringLiteral("Stream error in bgStatusListener: ") + error.toString());
    publish(CoreStatus::stopped());
}

}  // namespace zarvo
