#pragma once

#include "core/state/providers.h"

namespace zarvo {

// True exactly while the connection's current status is connected (kept alive).
extern const state::Provider<bool> serviceRunningProvider;

}  // namespace zarvo
