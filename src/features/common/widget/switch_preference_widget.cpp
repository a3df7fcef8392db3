/*
 * Ties a check box to a preference in both directions: the observer copies the stored value into
 * the box, and a user's click writes the new state back.
 */
#include "features/common/widget/switch_preference_widget.h"

#include "core/state/view_subscription.h"

namespace zarvo {

SwitchPreferenceWidget::SwitchPreferenceWidget(state::Container& container, const PreferenceProvider<bool>& preference,
                                               QWidget* parent)
    : QCheckBox(parent) {
    state::observe(this, container, preference, [this](const auto&, bool on) { setChecked(on); });
    const auto* pref = &preference;
    // Listens to clicked, not toggled: setChecked() emits only toggled, so neither the observer
    // nor the rollback below triggers another write.
    connect(this, &QCheckBox::clicked, this, [this, &container, pref](bool on) {
        // A refused value leaves the stored one shown.
        if (!container.notifier(*pref)->update(on)) setChecked(container.read(*pref));
    });
}

}  // namespace zarvo
