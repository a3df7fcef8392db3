#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/state/container.h"

#include <QCheckBox>

namespace zarvo {

// An on/off switch bound to a truth-valued preference: it shows the stored value and writes a change
// at once.
class SwitchPreferenceWidget final : public QCheckBox {
    Q_OBJECT
public:
    SwitchPreferenceWidget(state::Container& container, const PreferenceProvider<bool>& preference,
                           QWidget* parent = nullptr);
};

}  // namespace zarvo
