#pragma once

#include "core/directories/app_directories.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/providers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

// A store on a file of the test's own folder, and a container whose store is that one.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = PreferencesStore::open(path());
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store),
                                         // Folders (the rule file among them) stay in the test's own.
                                         platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path()))},
            &scheduler);
    }

    QString path() const { return home.file(QStringLiteral("preferences.json")); }

    // A new container over a store opened again from the same file: the next run of the app.
    void restart() {
        container.reset();
        store.reset();
        SetUp();
    }

    void put(const QString& key, const StoredValue& value) { ASSERT_TRUE(store->set(key, value)); }

    TempHome home;
    std::shared_ptr<PreferencesStore> store;
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
};

}  // namespace zarvo::test
