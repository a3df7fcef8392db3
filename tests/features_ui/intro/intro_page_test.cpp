// The intro page on a window: its tiles, Start, and the links by pointer and by keyboard.

#include "core/analytics/analytics_controller.h"
#include "core/app_info/app_addresses.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "features/common/widget/locale_pref_tile.h"
#include "features/intro/overview/intro_page.h"
#include "support/overlay_kit.h"
#include "ui/widget/progress_ring.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Runs the intro page against a real container with a fixed region detector, then checks what the
// page stores and which links it opens. The fixture loads the translations and builds one page on
// the window; the tests then act on that page through its child widgets and focus stops. Results
// are read from the container's providers or from the list of launched addresses, after waiting,
// since much of the work finishes on later events.
class IntroPageTest : public ::testing::Test {
protected:
    IntroPageTest() {
        waitUntil([&] { return at.container->read(translationsProvider).hasValue(); });
        AutoRegionSelection::Deps deps = AutoRegionSelection::defaultDeps();
        // Only the detection is replaced, so the region does not depend on the machine running the
        // test; the other dependencies stay at their defaults.
        deps.detect = [] { return QStringLiteral("TR"); };
        page = new IntroPage(*at.container, deps, &at.window);
        page->resize(at.window.size());
        page->show();
    }

    OverlayWindow at;
    // Owned by the window through Qt parenting, so the fixture never deletes it.
    IntroPage* page = nullptr;
};

TEST_F(IntroPageTest, ChoosesTheRegionOnceAndShowsTheTiles) {
    ASSERT_TRUE(waitUntil([&] { return at.container->read(localePreferencesProvider) == AppLocale::tr; }));
    EXPECT_EQ(at.container->read(ConfigOptions::region), Region::tr);
    // A second page in the same run leaves the user's choice alone.
    at.container->notifier(localePreferencesProvider)->changeLocale(AppLocale::en);
    // This detector answers IR while the first page got TR and the locale is now English, so a
    // second automatic choice would move the locale away from en.
    auto* second = new IntroPage(*at.container, AutoRegionSelection::Deps{[] { return QStringLiteral("IR"); }, {}}, &at.window);
    drainEvents();
    EXPECT_EQ(at.container->read(localePreferencesProvider), AppLocale::en);
    delete second;
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("LocalePrefTile")), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("regionTile")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>(QStringLiteral("termsLine"))->text().contains(u"Terms and conditions"); }));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("infoLine"))->text().contains(u"License"));
}

TEST_F(IntroPageTest, StartStoresOnceAndShowsItsProgress) {
    auto* start = page->findChild<QPushButton*>(QStringLiteral("start"));
    int writes = 0;
    // Adds one only when the new value is true, so the total counts notifications of a completed
    // intro.
    auto subscription = at.container->listen(Preferences::introCompleted, [&](const auto&, const bool& v) { writes += v; });
    start->click();
    // The second click comes with no wait after the first, while the start is still in progress,
    // and must not store again.
    start->click();
    EXPECT_TRUE(page->isStarting());
    EXPECT_TRUE(page->findChild<ui::ProgressRing*>(QStringLiteral("startProgress"))->isVisibleTo(page));
    ASSERT_TRUE(waitUntil([&] { return at.container->read(Preferences::introCompleted); }));
    drainEvents();
    EXPECT_EQ(writes, 1);
}

TEST_F(IntroPageTest, StartKeepsErrorReportsOffWhenTheUserTurnedThemOff) {
    ASSERT_TRUE(waitUntil([&] { return at.container->read(analyticsControllerProvider).hasValue(); }));
    bool off = false;
    // The lambda captures nothing: the controller is passed by value and so lives in the
    // coroutine's frame across the suspension. The flag is a reference, so the caller's variable
    // must outlive the task.
    const auto turnOff = [](std::shared_ptr<AnalyticsController> c, bool& done) -> QCoro::Task<> {
        auto disabling = c->disableAnalytics();
        co_await disabling;
        done = true;
    };
    auto task = turnOff(at.container->notifier(analyticsControllerProvider), off);
    ASSERT_TRUE(waitUntil([&] { return off; }));
    page->findChild<QPushButton*>(QStringLiteral("start"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.container->read(Preferences::introCompleted); }));
    EXPECT_FALSE(at.container->read(analyticsControllerProvider).requireValue());
}

TEST_F(IntroPageTest, LinksOpenOnTheirKeysOnlyAndHighlightWhileFocused) {
    const AppAddresses addresses = AppAddresses::build();
    struct Case {
        const char* key;
        QUrl page;
    };
    for (const Case& c : {Case{"terms-and-conditions", addresses.terms}, Case{"github", addresses.repository},
                          Case{"license", addresses.license}}) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        QWidget* stop = page->focusStop(key);
        ASSERT_NE(stop, nullptr);
        stop->setFocus();
        ASSERT_TRUE(waitUntil([&] { return page->isHighlighted(key); }));
        // Emptied for each link, so the count of four below covers this link's keys alone.
        at.uris->launched.clear();
        QTest::keyClick(stop, Qt::Key_A);
        QTest::keyClick(stop, Qt::Key_Tab);
        // Lets any launch still queued by A or Tab happen before the list is checked for being
        // empty.
        drainEvents();
        EXPECT_TRUE(at.uris->launched.isEmpty());
        for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Select}) {
            // Tab may have moved the focus away, so it is set again before each key. Four keys
            // with one launch each give the four entries awaited below.
            stop->setFocus();
            QTest::keyClick(stop, k);
        }
        ASSERT_TRUE(waitUntil([&] { return at.uris->launched.size() == 4; }));
        for (const QUrl& opened : at.uris->launched) EXPECT_EQ(opened, c.page);
    }
    // The licence link is the visible "License" link: its key leads the info line's second link.
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("infoLine"))->text().contains(u"href=\"license\""));
}

}  // namespace
}  // namespace zarvo::test
