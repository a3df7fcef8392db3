/*
 * Passes impacts to a feedback device when a stored preference allows it. `build` fetches the
 * device and turns the preference into the notifier's state, which `impact` consults on each call.
 */
#include "core/haptic/haptic_service.h"

#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {

const state::Provider<std::shared_ptr<FeedbackDevice>> feedbackDeviceProvider(
    QStringLiteral("feedbackDeviceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<FeedbackDevice> { return std::make_shared<NoFeedbackDevice>(); });

bool HapticService::build(state::Ref& ref) {
    _device = ref.read(feedbackDeviceProvider);
    const auto store = ref.read(sharedPreferencesProvider).requireValue();
    const auto stored = store->get(QStringLiteral("haptic_feedback"));
    if (stored) {
        // A stored value of another type is no error; it falls through to the default, on.
        if (const bool* on = std::get_if<bool>(&*stored)) return *on;
    }
    return true;
}

QCoro::Task<> HapticService::impact(HapticImpact strength) {
    // A dropped impact completes like a delivered one, so callers cannot tell them apart.
    if (state() && _device) _device->impact(strength);
    co_return;
}

const state::NotifierProvider<HapticService> hapticServiceProvider(QStringLiteral("hapticServiceProvider"),
                                                                   state::Lifetime::keepAlive);

}  // namespace zarvo
