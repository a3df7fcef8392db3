#pragma once

#include "core/preferences/preferences_notifier.h"
#include "features/settings/widget/switch_tile.h"

namespace zarvo {

// A switch row bound to a truth-valued preference: it shows the stored value and a change writes
// the new one at once with the preference's `update`. `inverted` shows and writes the negation
// (a "disable ..." preference behind an "enable ..." row).
class BoundSwitchTile final : public SwitchTile {
    Q_OBJECT
public:
    BoundSwitchTile(state::Container& container, const PreferenceProvider<bool>& preference, Options options,
                    QWidget* parent = nullptr, bool inverted = false);
};

}  // namespace zarvo
