#pragma once

// A window that records what the window logic asks of it, over displays of the test's choosing,
// and a container with real preferences in a temporary folder.

#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/profile/subscription_server.h"
#include "features/window/recording_window.h"
#include "features/window/notifier/window_notifier.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
    }
    void TearDown() override { container.reset(); }

    // Makes the container (after the test stored what it starts with) and restores the window.
    void start(std::vector<state::Override> more = {}) {
        std::vector<state::Override> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            windowManagerProvider.overrideWithValue(std::static_pointer_cast<WindowManager>(window)),
            quitConnectionAbortProvider.overrideWithValue(QuitConnectionAbort([this] { return abortTask(); })),
        };
        for (auto& o : more) overrides.push_back(std::move(o));
        container = std::make_unique<state::Container>(std::move(overrides));
        ASSERT_TRUE(awaitTask(state::future(*container, windowNotifierProvider)).has_value());
    }
    std::shared_ptr<WindowNotifier> notifier() { return container->notifier(windowNotifierProvider); }

    template <class P, class T>
    void store_(const P& preference, const T& value) {
        state::Container c({sharedPreferencesProvider.overrideWithValue(store)});
        c.notifier(preference)->update(value);
    }

    QCoro::Task<> abortTask() {
        ++aborts;
        if (abortHangs) {
            state::OneShot<void> never;
            co_await never;
        }
        co_return;
    }

    TempHome home;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    std::unique_ptr<state::Container> container;
    int aborts = 0;
    bool abortHangs = false;
};

}  // namespace zarvo::test
