/*
 * Checks that the haptic service passes its impacts on to the device only while the stored switch
 * allows it. A recording device and a preferences file in a temporary home replace the real ones
 * through provider overrides. The service takes the switch from the store when it is built, so the
 * value has to be stored before the container first reads the provider.
 */
#include "core/haptic/haptic_service.h"
#include "core/haptic/recording_feedback_device.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Each impact of the service, as the device saw them.
std::vector<HapticImpact> impactsWith(std::optional<StoredValue> stored) {
    test::TempHome home;
    // Nothing is written for an absent value, so the service then meets a store without the key,
    // which is a different case from a stored false.
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    if (stored) {
        EXPECT_TRUE(store->set(QStringLiteral("haptic_feedback"), *stored).has_value());
    }
    auto device = std::make_shared<RecordingFeedbackDevice>();
    state::Container container({sharedPreferencesProvider.overrideWithValue(store),
                                feedbackDeviceProvider.overrideWithValue(std::static_pointer_cast<FeedbackDevice>(device))});
    auto haptics = container.notifier(hapticServiceProvider);
    auto light = haptics->lightImpact();
    auto medium = haptics->mediumImpact();
    auto heavy = haptics->heavyImpact();
    // The three calls are complete on return, so the device's list can be read without turning an
    // event loop.
    EXPECT_TRUE(light.isReady() && medium.isReady() && heavy.isReady());
    return device->impacts;
}

TEST(HapticServiceTest, ImpactsFollowTheStoredSwitchWhichIsOnWhenAbsent) {
    const std::vector<HapticImpact> all{HapticImpact::light, HapticImpact::medium, HapticImpact::heavy};
    EXPECT_EQ(impactsWith(std::nullopt), all) << "absent: on";
    EXPECT_EQ(impactsWith(StoredValue(true)), all);
    EXPECT_TRUE(impactsWith(StoredValue(false)).empty()) << "stored off: nothing";
    EXPECT_EQ(impactsWith(StoredValue(QStringLiteral("no"))), all) << "a value of another type reads as absent";
}

TEST(HapticServiceTest, TheSwitchIsReadOnceWhenTheServiceIsBuilt) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    auto device = std::make_shared<RecordingFeedbackDevice>();
    state::Container container({sharedPreferencesProvider.overrideWithValue(store),
                                feedbackDeviceProvider.overrideWithValue(std::static_pointer_cast<FeedbackDevice>(device))});
    // This read builds the service while the key is absent, which counts as on. The false stored
    // next therefore does not stop the light impact, and one impact is recorded.
    EXPECT_TRUE(container.read(hapticServiceProvider));
    ASSERT_TRUE(store->set(QStringLiteral("haptic_feedback"), false).has_value());
    auto light = container.notifier(hapticServiceProvider)->lightImpact();
    EXPECT_EQ(device->impacts.size(), 1u) << "a later change waits for the next build";
}

}  // namespace
}  // namespace zarvo
