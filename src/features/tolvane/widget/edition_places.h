#pragma once

// What the edition puts on the generic pages and binds for the connection. The shell adds
// `editionOverrides()` at start-up.

#include "core/state/providers.h"
#include "ui/page_places.h"

#include <vector>

namespace zarvo {

// The edition's widgets in the places of the home page (the access notice and banner, the country
// card, the crash report's banner, the updater's offer and hint, the foreign-VPN listener around
// the body) and of the settings page (the country, updater, payment and problem report tiles).
void addEditionPlaces(ui::PagePlaces& places);

// `ui::pagePlacesProvider` with the edition's places.
state::Override editionPlacesOverride();

// The edition's places and its crash recorder for the connection (`connectionCrashRecorderProvider`).
std::vector<state::Override> editionOverrides();

}  // namespace zarvo
