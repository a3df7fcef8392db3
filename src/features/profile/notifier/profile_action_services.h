#pragma once

// What the profile actions ask of other areas: the connection's reconnect and the haptic tap.
// Their owners provide them; until then the entries hold forms that do nothing (this desktop build
// gives no haptic feedback, and without a connection area there is nothing to reconnect).

#include "core/state/providers.h"
#include "features/profile/model/profile_entity.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// Reconnects a running connection with a changed profile; acts only while connected and shows its
// own failures.
class ProfileReconnector {
public:
    virtual ~ProfileReconnector() = default;
    virtual QCoro::Task<> reconnect(std::optional<ProfileEntity> profile) = 0;
};

// Gives a light haptic tap when haptic feedback is on.
class ProfileHaptics {
public:
    virtual ~ProfileHaptics() = default;
    virtual QCoro::Task<> lightImpact() = 0;
};

extern const state::Provider<std::shared_ptr<ProfileReconnector>> profileReconnectorProvider;
extern const state::Provider<std::shared_ptr<ProfileHaptics>> profileHapticsProvider;

}  // namespace zarvo
