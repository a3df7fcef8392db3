#pragma once

#include "core/logger/logger.h"
#include "core/model/error_object.h"
#include "core/state/value_stream.h"
#include "singbox/model/core_status.h"
#include "tavrikcore/core_client.h"
#include "tavrikcore/core_listener_registry.h"

#include <functional>
#include <memory>

namespace zarvo {

// The core's status as the core service publishes it: the current status, a stream that replays
// the latest published status to each new follower, and what the events of the core's status
// stream mean for both. Main thread only; made with `std::make_shared` (its listener holds it
// weakly).
class CoreStatusTracker : public std::enable_shared_from_this<CoreStatusTracker> {
public:
    static constexpr const char* kListenerKey = "bgStatusListener";

    // Logs on `log` (the service's logger).
    explicit CoreStatusTracker(log::Logger log) : _log(std::move(log)) {}

    // Stopped until something else is known.
    const CoreStatus& current() const { return _current; }
    // Makes `status` the current one and publishes it.
    void publish(CoreStatus status);
    // Publishes `status` and leaves the current status as it is: a set-up announces where things
    // stand, or that it failed.
    void announce(CoreStatus status) { _published.add(std::move(status)); }
    // Follows the published statuses (the latest at once, if any).
    state::Subscription listen(std::function<void(const CoreStatus&)> onStatus) {
        return _published.listen(std::move(onStatus));
    }

    // Starts the status listener on `client` under `kListenerKey`, replacing a running one.
    void follow(CoreListenerRegistry& registry, const std::shared_ptr<CoreClient>& client);

    // The events of the status stream, in the forms the listener delivers them:
    // a report of the core is logged at debug level and published;
    void received(const tcore::CoreInfoResponse& response);
    // the listener ended (replaced, failed or ended by the core, reported once): a started core
    // becomes stopped without a publication, as nothing follows it any more;
    void listenerEnded();
    // the core ended the stream: a final stopped status is published;
    void streamDone();
    // the stream failed: nothing reports the core's state any more, so it is published as
    // stopped rather than left on "connecting" or "connected".
    void streamFailed(const ErrorObject& error);

private:
    log::Logger _log;
    CoreStatus _current = CoreStatus::stopped();
    state::ValueStream<CoreStatus> _published;
};

}  // namespace zarvo
