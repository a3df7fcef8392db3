/*
 * Checks how preferences turn into stored values and back. Some tests put raw values into the
 * store and read them through the container's providers; others update through a notifier and
 * inspect the raw value it left. A provider keeps the value it has read, so a test that changes
 * the store behind it calls invalidate or restart before reading again. The debug mode test builds
 * its own containers to choose the environment, and the label test needs no store at all.
 */
#include "core/preferences/preferences.h"

#include "core/model/environment.h"
#include "core/preferences/config_options.h"
#include "core/preferences/debug_mode_notifier.h"
#include "support/log_capture.h"
#include "core/preferences/preferences_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

class ApplicationPreferencesTest : public test::PreferencesTest {};

TEST_F(ApplicationPreferencesTest, AnEmptyStoreReadsEveryDefault) {
    EXPECT_FALSE(container->read(Preferences::introCompleted));
    EXPECT_FALSE(container->read(Preferences::silentStart));
    EXPECT_TRUE(container->read(Preferences::disableMemoryLimit));
    EXPECT_FALSE(container->read(Preferences::startedByUser));
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::off);
    // Optional preferences have no substitute value: an absent key reads as none.
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), std::nullopt);
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionUpdateInterval), 1.0);
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::ask);
    EXPECT_FALSE(container->read(Preferences::windowMaximized));
    EXPECT_EQ(container->read(Preferences::windowPosition), std::nullopt);
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(868.0, 668.0));
    EXPECT_TRUE(container->read(Preferences::showRouteGeneralOptions));
    EXPECT_FALSE(container->read(Preferences::psiphonConsentGiven));
    EXPECT_FALSE(container->read(Preferences::warpConsentGiven));
    EXPECT_TRUE(container->read(Preferences::autoCheckIp));

    EXPECT_EQ(container->read(ConfigOptions::region), Region::other);
    EXPECT_FALSE(container->read(ConfigOptions::enableTlsFragment));
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 12334);
    EXPECT_TRUE(container->read(ConfigOptions::useXrayCoreWhenPossible));
    // Reading a default must not write it back; after all the reads above the store still has no
    // key.
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST_F(ApplicationPreferencesTest, WindowGeometryIsStoredAsDecimalTexts) {
    put(QStringLiteral("window_size"), StoredValue(QStringLiteral("900.0,700.0")));
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(900.0, 700.0));
    // One number alone, a wrong separator, a word and an empty text all give the complete default
    // size. Nothing is salvaged from a half-valid text: "wide,700" does not yield a height of 700.
    for (const char* broken : {"900.0", "900.0;700.0", "wide,700", ""}) {
        put(QStringLiteral("window_size"), StoredValue(QString::fromLatin1(broken)));
        // put changes the store without telling the provider, which would otherwise return the
        // size it read before.
        container->invalidate(Preferences::windowSize);
        EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(868.0, 668.0)) << broken;
    }

    auto position = container->notifier(Preferences::windowPosition);
    ASSERT_TRUE(position->update(QPointF(100.0, 200.5)));
    // Whole numbers keep a decimal place: 100 is stored as "100.0" beside "200.5", joined by a
    // comma without a space.
    EXPECT_EQ(store->get(QStringLiteral("window_position")), StoredValue(QStringLiteral("100.0,200.5")));
    // The refused update returns false and leaves the old position in force. Going back to none
    // takes reset, as below.
    EXPECT_FALSE(position->update(std::nullopt));  // none has no stored form
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(100.0, 200.5));
    position->reset();
    EXPECT_EQ(container->read(Preferences::windowPosition), std::nullopt);

    ASSERT_TRUE(container->notifier(Preferences::windowSize)->update(QSizeF(1024, 768)));
    // The restart makes the size come from the stored text, "1024.0,768.0", and not from the
    // notifier's memory.
    restart();
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(1024, 768));
    EXPECT_EQ(store->get(QStringLiteral("window_size")), StoredValue(QStringLiteral("1024.0,768.0")));
}

TEST_F(ApplicationPreferencesTest, EnumerationsAndOptionalRegionsByName) {
    // The store holds names, not numbers. An unknown name such as "sideways" falls back to the
    // default, off, while "hide" is recognised; the empty text is the stored form of no region.
    put(QStringLiteral("per_app_proxy_mode"), StoredValue(QStringLiteral("sideways")));
    put(QStringLiteral("action_at_close"), StoredValue(QStringLiteral("hide")));
    put(QStringLiteral("auto_apps_selection_region"), StoredValue(QString()));
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::off);
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::nullopt);

    auto region = container->notifier(Preferences::autoAppsSelectionRegion);
    ASSERT_TRUE(region->update(Region::br));
    EXPECT_EQ(store->get(QStringLiteral("auto_apps_selection_region")), StoredValue(QStringLiteral("br")));
    // Here none can be stored, as an empty text, so the update succeeds, in contrast to the window
    // position.
    ASSERT_TRUE(region->update(std::nullopt));
    EXPECT_EQ(store->get(QStringLiteral("auto_apps_selection_region")), StoredValue(QString()));
    ASSERT_TRUE(container->notifier(Preferences::perAppProxyMode)->update(PerAppProxyMode::include));
    EXPECT_EQ(store->get(QStringLiteral("per_app_proxy_mode")), StoredValue(QStringLiteral("include")));
}

TEST_F(ApplicationPreferencesTest, TheLastAutomaticSelectionIsAnIsoDateReadLeniently) {
    auto last = container->notifier(Preferences::autoAppsSelectionLastUpdate);
    // The 120 milliseconds and the UTC zone must both survive: the stored text ends in "00.120Z",
    // and after a restart it reads back as the same moment.
    const QDateTime utc(QDate(2024, 3, 9), QTime(7, 5, 0, 120), Qt::UTC);
    ASSERT_TRUE(last->update(utc));
    EXPECT_EQ(store->get(QStringLiteral("auto_apps_selection_last_update")),
              StoredValue(QStringLiteral("2024-03-09T07:05:00.120Z")));
    restart();
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), utc);

    put(QStringLiteral("auto_apps_selection_last_update"), StoredValue(QStringLiteral("2024-03-09 07:05:00")));
    container->invalidate(Preferences::autoAppsSelectionLastUpdate);
    // A space in place of the T is accepted. Without a zone the text means local time, which is
    // what a QDateTime built from just a date and a time stands for.
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), QDateTime(QDate(2024, 3, 9), QTime(7, 5)));
    // A text that is no date reads as none, not as an error.
    put(QStringLiteral("auto_apps_selection_last_update"), StoredValue(QStringLiteral("soon")));
    container->invalidate(Preferences::autoAppsSelectionLastUpdate);
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), std::nullopt);
}

TEST_F(ApplicationPreferencesTest, DebugModeIsOffByDefaultInProductionAndOnInDev) {
    // Each environment gets its own container, since the override is fixed when a container is
    // made. The loop only reads, so no stored "debug_mode" hides the default of the second round.
    for (const auto environment : {Environment::prod, Environment::dev}) {
        state::Container c({sharedPreferencesProvider.overrideWithValue(store), environmentProvider.overrideWithValue(environment)},
                           &scheduler);
        EXPECT_EQ(c.read(debugModeNotifierProvider), environment == Environment::dev);
    }
    state::Container c({sharedPreferencesProvider.overrideWithValue(store), environmentProvider.overrideWithValue(Environment::prod)},
                       &scheduler);
    EXPECT_TRUE(c.notifier(debugModeNotifierProvider)->update(true));
    EXPECT_TRUE(c.read(debugModeNotifierProvider));
    EXPECT_EQ(store->get(QStringLiteral("debug_mode")), StoredValue(true));

    // A failed write still changes the state.
    ASSERT_TRUE(QFile::remove(path()));
    // A folder now stands under the name of the store's file, so the next write to that path must
    // fail.
    ASSERT_TRUE(QDir().mkpath(path()));
    // The return value reports the write, not the state: it is false because nothing was saved,
    // yet the read that follows shows debug mode switched off for this run.
    EXPECT_FALSE(c.notifier(debugModeNotifierProvider)->update(false));
    EXPECT_FALSE(c.read(debugModeNotifierProvider));
}

TEST(ActionsAtClosing, PresentsItsLabels) {
    const TextLookup texts = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
    EXPECT_EQ(present(ActionsAtClosing::ask, texts), QStringLiteral("<dialogs.windowClosing.askEachTime>"));
    EXPECT_EQ(present(ActionsAtClosing::hide, texts), QStringLiteral("<common.hide>"));
    EXPECT_EQ(present(ActionsAtClosing::exit, texts), QStringLiteral("<common.exit>"));
}

}  // namespace
}  // namespace zarvo
