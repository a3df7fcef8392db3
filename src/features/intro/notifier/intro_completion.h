#pragma once

// Finishing the intro (its Start button).

#include "core/state/container.h"

#include <qcoro/qcorotask.h>

namespace zarvo {

// When error reports are off (the user turned them off on the intro), disables them, so the choice
// is kept; a failure to do so is logged and does not stop the finish. Then stores the intro as
// completed (the router then leaves it).
QCoro::Task<> completeIntro(state::Container& container);

}  // namespace zarvo
