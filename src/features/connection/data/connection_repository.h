#pragma once

#include "core/model/connection_failure.h"
#include "features/connection/model/connection_status.h"
#include "features/profile/model/profile_entity.h"
#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/core_stream.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

namespace zarvo {

// The outcome of a connection operation.
using ConnectionResult = std::expected<void, ConnectionFailure>;

// Where a connection request meets the core: starts, restarts and stops the core with a profile
// and the user's options, and follows the core's status as connection statuses.
class ConnectionRepository {
public:
    virtual ~ConnectionRepository() = default;

    // The core's statuses as connection statuses, beginning with the current one.
    virtual CoreStream<ConnectionStatus> watchConnectionStatus() = 0;
    // Sets the core up once for this repository (again after a failed attempt).
    virtual QCoro::Task<ConnectionResult> setup() = 0;
    // The set-up, the option document, then the core's start with the profile's file and name.
    virtual QCoro::Task<ConnectionResult> connect(ProfileEntity profile, bool disableMemoryLimit) = 0;
    // The option document, then the core's restart; never sets up.
    virtual QCoro::Task<ConnectionResult> reconnect(ProfileEntity profile, bool disableMemoryLimit) = 0;
    virtual QCoro::Task<ConnectionResult> disconnect() = 0;
    // Builds the profile's option document, obtains the consents it needs and sends it.
    virtual QCoro::Task<ConnectionResult> applyConfigOption(ProfileEntity profile) = 0;
    // The option document the core last took from this repository; none before the first.
    virtual std::optional<SingboxConfigOption> lastAppliedOptions() const = 0;
};

}  // namespace zarvo
