/*
 * Checks preferences as the state container serves them: read gives the current value, update and
 * updateRaw check and store a new one before observers hear of it, and reset removes the key and
 * builds the default again. The container keeps a value once it is built, so a change made
 * directly in the store does not show until the next build. The fixture tests share a ready store
 * and container, while the last two build their own containers to control how the store provider
 * opens its file or fails.
 */
#include "core/preferences/preferences_notifier.h"

#include "core/preferences/config_options.h"
#include "support/log_capture.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

const auto rangePreference = PreferencesNotifier<OptionalRange, QString>::create(
    QStringLiteral("tls-fragment-size"), OptionalRange{10, 30}, storedAsRange(false));
// A preference of this kind gives up its built value when nothing observes it, which the test on
// releasing depends on.
const auto noticePreference =
    PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("disable_experimental_feature_notice"), false);

class PreferencesNotifierTest : public test::PreferencesTest {};

TEST_F(PreferencesNotifierTest, UpdateStoresTheValueAndTellsObserversOnlyWhenStored) {
    std::vector<int> seen;
    // Adding the listener does not call it with the current value, so seen ends with the one
    // accepted update and without the initial 12334.
    auto sub = container->listen(ConfigOptions::mixedPort, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 12334);

    auto notifier = container->notifier(ConfigOptions::mixedPort);
    EXPECT_TRUE(notifier->update(65535));
    // 0 and 65536 lie just outside the port range of 1 to 65535. A refused value changes neither
    // the store nor the state, and observers are not told.
    EXPECT_FALSE(notifier->update(0));
    EXPECT_FALSE(notifier->update(65536));
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 65535);
    EXPECT_EQ(store->get(QStringLiteral("mixed-port")), StoredValue(qint64(65535)));
    EXPECT_EQ(seen, std::vector<int>{65535});

    restart();
    EXPECT_EQ(container->read(ConfigOptions::mixedPort), 65535);
}

TEST_F(PreferencesNotifierTest, ResetRemovesTheKeyAndComputesTheDefaultAfresh) {
    // The direct resolver's default follows the region at the time of the last build.
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), defaultDirectDnsAddress(Region::other));
    ASSERT_TRUE(container->notifier(ConfigOptions::region)->update(Region::cn));
    // The new region does not reach the address yet: its default was settled when it was first
    // built and holds until it is built again.
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), defaultDirectDnsAddress(Region::other));

    auto dns = container->notifier(ConfigOptions::directDnsAddress);
    ASSERT_TRUE(dns->update(QStringLiteral("tcp://1.1.1.1")));
    EXPECT_FALSE(dns->update(QStringLiteral("  ")));  // blank
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), QStringLiteral("tcp://1.1.1.1"));
    // Reset builds the preference again while the region is cn, so the default is now the one for
    // cn, 223.5.5.5.
    dns->reset();
    EXPECT_FALSE(store->contains(QStringLiteral("direct-dns-address")));
    EXPECT_EQ(container->read(ConfigOptions::directDnsAddress), QStringLiteral("223.5.5.5"));
    EXPECT_EQ(dns->possibleValues()->size(), 9u);

    // Reset of a key never written only builds again; an observer hears of the new state.
    std::vector<Region> seen;
    auto sub = container->listen(ConfigOptions::region, [&](const auto&, const Region& r) { seen.push_back(r); });
    container->notifier(ConfigOptions::region)->reset();
    EXPECT_EQ(seen, std::vector<Region>{Region::other});
    // The first reset took the region from cn back to other. This one builds other again, and an
    // unchanged state is not announced, so seen keeps its single entry.
    container->notifier(ConfigOptions::region)->reset();
    EXPECT_EQ(seen, std::vector<Region>{Region::other});
}

TEST_F(PreferencesNotifierTest, NullablePreferencesAreSetBackToNoneOnlyByReset) {
    auto id = container->notifier(ConfigOptions::extraSecurityProfileId);
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityProfileId), std::nullopt);
    ASSERT_TRUE(id->update(QStringLiteral("p-1")));
    test::LogCapture logs;
    // None has no stored form here, so the update fails and p-1 stays. Removing the key through
    // reset is what brings none back.
    EXPECT_FALSE(id->update(std::nullopt));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("error updating preference[extra-security-profile-id]: Invalid Type")));
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityProfileId), QStringLiteral("p-1"));
    id->reset();
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityProfileId), std::nullopt);
    EXPECT_EQ(container->read(ConfigOptions::unblockerProfileId), std::nullopt);
}

TEST_F(PreferencesNotifierTest, UpdateRawTakesTheStoredFormAndPassesConversionErrorsOn) {
    auto range = container->notifier(rangePreference);
    ASSERT_TRUE(range->updateRaw(StoredValue(QStringLiteral("10-30"))).has_value());
    ASSERT_TRUE(range->updateRaw(StoredValue(QStringLiteral("2-8"))).has_value());
    EXPECT_EQ(container->read(rangePreference), (OptionalRange{2, 8}));
    EXPECT_EQ(store->get(QStringLiteral("tls-fragment-size")), StoredValue(QStringLiteral("2-8")));
    // Text that cannot be converted comes back as an error, and the state stays at 2-8 instead of
    // falling back to the default 10-30.
    auto bad = range->updateRaw(StoredValue(QStringLiteral("ten")));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(container->read(rangePreference), (OptionalRange{2, 8}));
}

TEST_F(PreferencesNotifierTest, AValueWrittenByOtherCodeShowsAfterTheNextBuild) {
    EXPECT_FALSE(container->read(ConfigOptions::enableTlsFragment));
    // Writes to the store without going through the notifier, so the container goes on giving the
    // value it built before. invalidate is what makes the next read look at the store again.
    put(QStringLiteral("enable-tls-fragment"), StoredValue(true));
    EXPECT_FALSE(container->read(ConfigOptions::enableTlsFragment));
    container->invalidate(ConfigOptions::enableTlsFragment);
    EXPECT_TRUE(container->read(ConfigOptions::enableTlsFragment));
}

TEST_F(PreferencesNotifierTest, AutoDisposingPreferencesAreReleasedWhenUnobserved) {
    auto sub = container->listen(noticePreference, [](const auto&, const bool&) {});
    ASSERT_TRUE(container->notifier(noticePreference)->update(true));
    sub.close();
    // The release waits for the scheduler, so the due work has to run before exists is asked. That
    // check must also come before the read, which builds the value again.
    scheduler.runDue();
    EXPECT_FALSE(container->exists(noticePreference));
    // The default is false, so true can only have come from the stored value.
    EXPECT_TRUE(container->read(noticePreference));  // built again from the store
}

TEST(PreferencesNotifierStore, PreferencesNeedTheStoreLoaded) {
    state::ManualScheduler scheduler;
    state::Container failing({sharedPreferencesProvider.overrideWith(
                                 [](state::Ref&) -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
                                     throw std::runtime_error("disk gone");
                                     // This line is not reached, but co_return is what makes the
                                     // lambda a coroutine. Without it the exception would leave
                                     // the call itself instead of being held by the task.
                                     co_return std::shared_ptr<PreferencesStore>();
                                 })},
                             &scheduler);
    // A store that failed to load does not lead to the default value: the failure reaches the
    // reader as an exception.
    EXPECT_THROW(failing.read(ConfigOptions::mixedPort), std::exception);
}

TEST(PreferencesNotifierStore, TheStoreProviderOpensTheInjectedFileAndReportsFailures) {
    test::TempHome home;
    state::ManualScheduler scheduler;
    {
        test::LogCapture logs;
        // The inner scope destroys this container before the next one opens the same file, so the
        // second has to take the value from what was saved.
        state::Container container({preferencesFilePathProvider.overrideWithValue(home.file(QStringLiteral("p.json")))},
                                   &scheduler);
        const auto store = container.read(sharedPreferencesProvider);
        ASSERT_TRUE(store.isData());
        EXPECT_EQ((*store.valueOrNull())->path(), home.file(QStringLiteral("p.json")));
        EXPECT_EQ(logs.lines(), QStringList{"[D] preferences: initializing preferences"});
        ASSERT_TRUE(container.notifier(ConfigOptions::useXrayCoreWhenPossible)->update(false));
    }
    {
        state::Container container({preferencesFilePathProvider.overrideWithValue(home.file(QStringLiteral("p.json")))},
                                   &scheduler);
        EXPECT_FALSE(container.read(ConfigOptions::useXrayCoreWhenPossible));
    }
    test::LogCapture logs;
    // The path is a folder, which cannot be opened as a preferences file. Reading the store
    // provider itself does not throw but gives an error state, unlike reading a preference that
    // depends on it.
    state::Container broken({preferencesFilePathProvider.overrideWithValue(home.subdir(QStringLiteral("dir")))}, &scheduler);
    EXPECT_TRUE(broken.read(sharedPreferencesProvider).hasError());
    EXPECT_EQ(logs.records().back().message, QStringLiteral("error initializing preferences"));
    EXPECT_EQ(logs.records().back().level, log::Level::Error);
}

}  // namespace
}  // namespace zarvo
