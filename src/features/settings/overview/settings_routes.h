#pragma once

// The pages of the settings sections for the app view's router: "general", "dnsOptions",
// "inboundOptions" and "tlsTricks" (the chain section's page, "chainOptions", is the chain's own).

#include "core/router/route_table.h"
#include "core/state/container.h"

#include <functional>

class QWidget;

namespace zarvo {

// The page of `route` when it is one of the settings sections above, else none. `back` leads to
// the settings page (none on a branch's root).
QWidget* makeSettingsSectionPage(state::Container& container, const RouteDef& route, std::function<void()> back);

}  // namespace zarvo
