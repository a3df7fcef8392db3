#pragma once

// What a press of the home page's connection button does when it connects.

#include "core/state/container.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace zarvo {

// Without an active profile: the no-profile dialog, and once it closes `openAddProfile` (which
// opens the add-profile sheet; nobody waits for it). Then the experimental notice, and on yes the
// connection's toggle (without a profile it ends in the connection's "no active profile" line).
// Everything is taken from the container when it is called, so the caller (the button, and the
// page) may be gone when the dialogs close.
QCoro::Task<> connectPress(state::Container& container, std::function<void()> openAddProfile);

}  // namespace zarvo
