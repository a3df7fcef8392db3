/*
 * Ties a switch row to a boolean preference in both directions.
 */
#include "features/settings/widget/bound_switch_tile.h"

#include "core/state/view_subscription.h"

namespace zarvo {

// Comparing with inverted negates only when it is true: a stored true then shows as off, and
// switching on writes false. The preference is kept by address and must outlive the tile.
BoundSwitchTile::BoundSwitchTile(state::Container& container, const PreferenceProvider<bool>& preference, Options options,
                                 QWidget* parent, bool inverted)
    : SwitchTile(container, std::move(options),
                 [&container, pref = &preference, inverted](bool on) { container.notifier(*pref)->update(on != inverted); },
                 parent) {
    state::observe(this, container, preference, [this, inverted](const auto&, bool stored) { setValue(stored != inverted); });
}

}  // namespace zarvo
