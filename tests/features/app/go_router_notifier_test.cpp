// The router's state: incoming links become the pending link (a repeat too), the intro flag and
// new links ask for a refresh, and the routes follow the size class.

#include "core/directories/app_directories.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/app_links.h"
#include "core/theme/breakpoint.h"
#include "features/app/notifier/go_router_notifier.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

class GoRouterNotiferTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        links->deliver(QStringLiteral("tavrik://import/first"));
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("f")))),
            appLinksSourceProvider.overrideWithValue(links)});
        router = container->read(goRouterNotiferProvider);
        QObject::connect(router.get(), &RouterDelegate::refreshRequested, [this] { ++refreshes; });
    }

    test::TempHome home;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<AppLinks> links = std::make_shared<AppLinks>();
    std::unique_ptr<state::Container> container;
    std::shared_ptr<GoRouterNotifer> router;
    int refreshes = 0;
};

TEST_F(GoRouterNotiferTest, EveryLinkBecomesThePendingLinkOnce) {
    EXPECT_EQ(router->pendingLink(), QStringLiteral("tavrik://import/first")) << "the link the app was started with";
    links->deliver(QStringLiteral("tavrik://import/again"));
    links->deliver(QStringLiteral("tavrik://import/again"));
    EXPECT_EQ(refreshes, 2) << "the same link twice is two refreshes";
    EXPECT_EQ(router->pendingLink(), QStringLiteral("tavrik://import/again"));
}

TEST_F(GoRouterNotiferTest, RoutesFollowTheSizeClassAndTheIntroFlagRefreshes) {
    EXPECT_TRUE(router->config().loading);
    EXPECT_EQ(router->redirect(QUrl(QStringLiteral("/"))), std::nullopt) << "no redirect while loading";
    int swaps = 0;
    QObject::connect(router.get(), &RouterDelegate::configChanged, [&] { ++swaps; });
    container->notifier(activeBreakpointNotifierProvider)->update(Breakpoints::mobile);
    EXPECT_TRUE(router->config().isMobile);
    container->notifier(activeBreakpointNotifierProvider)->update(Breakpoints::desktop);
    container->notifier(activeBreakpointNotifierProvider)->update(Breakpoints::tablet);
    EXPECT_FALSE(router->config().isMobile);
    EXPECT_EQ(swaps, 2) << "tablet and desktop share one configuration";

    const int before = refreshes;
    container->notifier(Preferences::introCompleted)->update(true);
    EXPECT_EQ(refreshes, before + 1);
    EXPECT_EQ(router->redirect(QUrl(QStringLiteral("/intro"))), QStringLiteral("/home"));
}

}  // namespace
}  // namespace zarvo
