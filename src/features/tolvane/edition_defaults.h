#pragma once

// What the edition sets at start-up: its first-start defaults, and the settings it enforces at every
// start.

#include "core/state/container.h"

namespace zarvo {

// The first-start defaults are due until the intro was completed.
bool editionDefaultsDue(state::Container& container);
// In this order: region ru, the direct DNS address back to its default, the language Russian, and
// the intro completed (so the defaults are set once).
void applyEditionDefaults(state::Container& container);
// Every start: the TLS fragment on, even when the user switched it off during the previous run.
void enforceEditionSettings(state::Container& container);

}  // namespace zarvo
