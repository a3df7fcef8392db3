#pragma once

// What the profile actions ask of other areas: the connection's reconnect and abort, and the
// haptic tap. The profiles define both entries with forms that do nothing; the shell binds the
// reconnector to the connection with `profileReconnectorOverride()`
// (features/connection/notifier/profile_connection.h), so the profiles never include the connection
// (this desktop build gives no haptic feedback).

#include "core/state/providers.h"
#include "features/profile/model/profile_entity.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// The running connection as the profiles reach it.
class ProfileReconnector {
public:
    virtual ~ProfileReconnector() = default;
    // Reconnects a running connection with a changed profile; acts only while connected and shows
    // its own failures.
    virtual QCoro::Task<> reconnect(std::optional<ProfileEntity> profile) = 0;
    // Disconnects a connected or connecting core (before the active profile is deleted).
    virtual QCoro::Task<> abortConnection() = 0;
};

// Gives a light haptic tap when haptic feedback is on.
class ProfileHaptics {
public:
    virtual ~ProfileHaptics() = default;
    virtual QCoro::Task<> lightImpact() = 0;
};

// Unbound, there is no connection to reconnect or abort: both do nothing.
extern const state::Provider<std::shared_ptr<ProfileReconnector>> profileReconnectorProvider;
extern const state::Provider<std::shared_ptr<ProfileHaptics>> profileHapticsProvider;

}  // namespace zarvo
