#pragma once

// The connection as the profiles reach it: binds their `profileReconnectorProvider`
// (features/profile/notifier/profile_action_services.h) to the connection notifier. The shell
// gives it to the container at start-up.

#include "core/state/providers.h"

namespace zarvo {

state::Override profileReconnectorOverride();

}  // namespace zarvo
