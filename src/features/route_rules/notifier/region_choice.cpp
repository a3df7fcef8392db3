/*
 * Writes or resets the region first and the direct resolver second, because the resolver's default
 * is worked out from the region in force.
 */
#include "features/route_rules/notifier/region_choice.h"

#include "core/preferences/config_options.h"

namespace zarvo {

void changeRegion(state::Container& container, Region region) {
    container.notifier(ConfigOptions::region)->update(region);
    container.notifier(ConfigOptions::directDnsAddress)->reset();
}

void resetRegion(state::Container& container) {
    container.notifier(ConfigOptions::region)->reset();
    container.notifier(ConfigOptions::directDnsAddress)->reset();
}

}  // namespace zarvo
