// Finishing the intro over a real preferences file and the real error-report switch.

#include "core/analytics/analytics_controller.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/intro/notifier/intro_completion.h"
#include "features/profile/subscription_server.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Uses a preferences file in a temporary home, so the tests can compare what the container holds
// with what reached the file.
class IntroCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        container = std::make_unique<state::Container>(std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store)});
        // The analytics state loads asynchronously; waiting here lets the tests call
        // requireValue() and finish the intro with a known setting.
        ASSERT_TRUE(waitUntil([&] { return container->read(analyticsControllerProvider).hasValue(); }));
    }
    // What the file says once the run is over.
    std::optional<StoredValue> stored(const QString& key) {
        // A second store is opened on the same file, so the value comes from what was written and
        // not from the memory of the running store. A failed open looks the same as an absent key.
        auto reopened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        return reopened ? (*reopened)->get(key) : std::nullopt;
    }
    bool disablingLogged() { return logs.contains(QStringLiteral("IntroPage"), QStringLiteral("disabling analytics per user request")); }

    // Members are destroyed in reverse order: the container goes first, then the store, the log
    // capture and last the folder they work in.
    TempHome home;
    LogCapture logs;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
};

// Starts from a new file, where reports are on. Finishing the intro must leave that setting alone,
// so neither the value nor the log may show a switch-off.
TEST_F(IntroCompletionTest, WithReportsOnOnlyTheIntroIsStoredAsCompleted) {
    ASSERT_TRUE(awaitDone(completeIntro(*container)));
    EXPECT_TRUE(container->read(Preferences::introCompleted));
    EXPECT_TRUE(stored(QStringLiteral("intro_completed")) == std::optional<StoredValue>(true));
    EXPECT_TRUE(container->read(analyticsControllerProvider).requireValue());
    EXPECT_FALSE(disablingLogged());
}

TEST_F(IntroCompletionTest, ReportsTurnedOffStayOffAndTheIntroIsCompleted) {
    const auto off = awaitTask(container->notifier(analyticsControllerProvider)->disableAnalytics());
    // The outer check says that the task delivered a result, the inner one that switching off
    // succeeded.
    ASSERT_TRUE(off && off->has_value());
    ASSERT_TRUE(awaitDone(completeIntro(*container)));
    EXPECT_TRUE(disablingLogged());
    // Reports are already off when the intro finishes, so asking for it a second time must not
    // count as a failure.
    EXPECT_FALSE(logs.contains(QStringLiteral("IntroPage"), QStringLiteral("could not disable analytics")));
    EXPECT_FALSE(container->read(analyticsControllerProvider).requireValue());
    EXPECT_TRUE(stored(QStringLiteral("enable_analytics")) == std::optional<StoredValue>(false));
    EXPECT_TRUE(stored(QStringLiteral("intro_completed")) == std::optional<StoredValue>(true));
}

}  // namespace
}  // namespace zarvo::test
