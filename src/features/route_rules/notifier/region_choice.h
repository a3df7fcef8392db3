#pragma once

// The routing region as the user chooses it. The direct resolver's default depends on the region,
// so a change of region sets the resolver back to its default afterwards.

#include "core/model/region.h"
#include "core/state/container.h"

namespace zarvo {

// Stores `region`, then resets the direct resolver (to the new region's default).
void changeRegion(state::Container& container, Region region);

// Resets the region, then the direct resolver, to their defaults.
void resetRegion(state::Container& container);

}  // namespace zarvo
