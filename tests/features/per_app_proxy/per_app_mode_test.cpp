// Choosing the per-app mode and listing the installed applications, over a real database and a
// fake source of installed applications.

#include "features/per_app_proxy/notifier/per_app_actions.h"
#include "features/per_app_proxy/per_app_test_env.h"

#include <map>

namespace zarvo {
namespace {

using test::FakeInstalledApps;

// Every test starts in include mode with one row of each kind that matters when the automatic
// ticks are cleared.
class PerAppModeTest : public test::PerAppTest {
protected:
    void SetUp() override {
        PerAppTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this check
        // the next line could use a container that was never built.
        if (HasFatalFailure()) return;
        setPref(Preferences::perAppProxyMode, PerAppProxyMode::include);
        // The flags stand for automatic only (4), automatic and chosen by the user (5), and chosen
        // by the user only (1).
        seed({"include:org.alpha=4", "include:org.bravo=5", "include:org.charlie=1"});
    }
    // A stored region is what marks the automatic selection as on; the time of the last update
    // goes with it.
    void automaticSelectionOn() {
        setPref(Preferences::autoAppsSelectionRegion, std::optional<Region>(Region::ru));
        setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(QDateTime::currentDateTime()));
    }
    // Chooses `mode`, noting the stored mode at the moment the page is asked to close.
    void choose(std::optional<AppProxyMode> current, PerAppProxyMode mode) {
        runVoid(changePerAppMode(*container, current, mode, [this] { closedAt.push_back(container->read(Preferences::perAppProxyMode)); }));
    }

    // Stays empty as long as the page is not asked to close, and otherwise shows which mode was
    // stored at that moment.
    std::vector<PerAppProxyMode> closedAt;
};

TEST_F(PerAppModeTest, WithTheAutomaticSelectionOnItsTicksGoBeforeTheModeIsStored) {
    automaticSelectionOn();
    choose(AppProxyMode::include, PerAppProxyMode::exclude);
    // Clearing takes away bit 4: alpha (4) has nothing left and its row goes, bravo goes from 5 to
    // 1, and charlie stays at 1.
    EXPECT_EQ(rows(), (QStringList{"include:org.bravo=1", "include:org.charlie=1"}));
    EXPECT_FALSE(container->read(Preferences::autoAppsSelectionRegion).has_value());
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::exclude);
    EXPECT_TRUE(closedAt.empty()) << "only off closes the page";
}

TEST_F(PerAppModeTest, OffClosesThePageBeforeItIsStored) {
    choose(AppProxyMode::include, PerAppProxyMode::off);
    // The recorded mode is still include, which proves that the close callback ran before off was
    // written.
    EXPECT_EQ(closedAt, std::vector<PerAppProxyMode>{PerAppProxyMode::include});
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::off);
}

// Clearing needs both an automatic selection that is on and a current mode that has a list. Each
// half of the test takes away one of the two.
TEST_F(PerAppModeTest, NothingIsClearedWithoutTheAutomaticSelectionOrWithoutAList) {
    const QStringList seeded{"include:org.alpha=4", "include:org.bravo=5", "include:org.charlie=1"};
    choose(AppProxyMode::include, PerAppProxyMode::include);
    EXPECT_EQ(rows(), seeded) << "the automatic selection is off";
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::include);

    setPref(Preferences::perAppProxyMode, PerAppProxyMode::off);
    automaticSelectionOn();
    // The current mode is passed as none, so there is no list to clear, and the stored region
    // survives as well.
    choose(std::nullopt, PerAppProxyMode::include);
    EXPECT_EQ(rows(), seeded) << "the mode until now had no list";
    EXPECT_TRUE(container->read(Preferences::autoAppsSelectionRegion).has_value());
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::include);
}

TEST_F(PerAppModeTest, BothListingsReachTheReceiverAndAFailedOneNothing) {
    apps->apps = FakeInstalledApps::named({"org.alpha", "org.bravo"});
    // One system application makes the two listings differ, so a mix-up between them would show.
    apps->apps[1].isSystemApp = true;
    QObject receiver;
    // A key appears only once a listing has delivered at least one application, so a size of two
    // means that both have arrived, in whichever order.
    std::map<bool, QStringList> lists;
    const auto keep = [&](bool includeSystem, std::vector<AppPackageInfo> listed) {
        for (const auto& app : listed) lists[includeSystem] << app.packageName;
    };
    listInstalledApps(*container, &receiver, keep);
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 2; }));
    EXPECT_EQ(lists[true], (QStringList{"org.alpha", "org.bravo"}));
    EXPECT_EQ(lists[false], QStringList{"org.alpha"});

    lists.clear();
    apps->fail = true;
    listInstalledApps(*container, &receiver, keep);
    // One call makes two listings, with and without system applications. The count therefore goes
    // from 2 to 4 here and to 6 below.
    ASSERT_TRUE(test::waitUntil([&] { return apps->listings == 4; }));
    // The count shows only that the source was asked. Draining gives a wrongly delivered result
    // the chance to arrive before the map is checked.
    test::drainEvents();
    EXPECT_TRUE(lists.empty());

    // A receiver that is gone gets nothing.
    apps->fail = false;
    // The null pointer stands for a receiver already destroyed. The source is still asked twice,
    // but the callback is not run.
    listInstalledApps(*container, QPointer<QObject>(), keep);
    ASSERT_TRUE(test::waitUntil([&] { return apps->listings == 6; }));
    test::drainEvents();
    EXPECT_TRUE(lists.empty());
}

}  // namespace
}  // namespace zarvo
