// The app view: the window-size class published after the frame, the lifecycle rule, the theme
// and the language, over a container of the test's own.

#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/directories/app_directories.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/breakpoint.h"
#include "features/app/widget/app_view.h"
#include "support/test_env.h"
#include "ui/router/my_adaptive_layout.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"
#include "ui/widget/placeholder_page.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Each test gets its own store in a temporary home and a container reading from it, but no App
// until it calls mount(). That gap lets a test change stored values or attach a listener before
// the first frame. The App is built on a reference to the container, so it is dropped before the
// container is replaced or destroyed.
class AppViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(false);
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        // With the intro marked as done the app starts on the home page, and a fixed language
        // keeps the English titles independent of the machine's locale.
        put(QStringLiteral("intro_completed"), true);
        put(LocalePreferences::kKey, QStringLiteral("en"));
        restart();
    }
    void TearDown() override {
        app.reset();
        container.reset();
        // Layout direction and the animation switch belong to the whole process, so a test that
        // ends in right-to-left would otherwise affect the next one.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        ui::Animations::setEnabled(true);
    }
    void put(const QString& key, const StoredValue& value) { ASSERT_TRUE(store->set(key, value)); }
    // A container over the test's own folders and store.
    void restart() {
        // The store survives a restart, so values written with put() beforehand are what the new
        // container starts from.
        app.reset();
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("folders"))))});
    }
    void mount(int width = 1000) {
        // Polls until the translations have loaded, so the App is never constructed while they are
        // still pending.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
        App::Options options;
        options.onResumed = [this](state::Container&) { ++resumes; };
        app = std::make_unique<App>(*container, options);
        app->resize(width, 700);
        app->show();
        settle();
    }
    // The condition is never true, so the wait runs its full 30 ms; timing out is the expected end
    // and the result is ignored.
    void settle() { test::waitUntil([] { return false; }, std::chrono::milliseconds(30)); }

    // Members are destroyed in reverse order: app, container, store, then the folder that holds
    // the preferences file.
    test::TempHome home;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
    std::unique_ptr<App> app;
    int resumes = 0;
};

TEST_F(AppViewTest, OneBreakpointUpdatePerClassChangeAfterTheFrame) {
    std::vector<std::optional<Breakpoints>> published;
    // Subscribed before mount() so that the very first published class is recorded too.
    auto sub = container->listen(activeBreakpointNotifierProvider, [&](const auto&, const auto& next) { published.push_back(next); });
    mount(1000);
    EXPECT_EQ(published, (std::vector<std::optional<Breakpoints>>{Breakpoints::desktop}));
    EXPECT_EQ(app->router()->location(), QStringLiteral("/home"));
    EXPECT_EQ(app->router()->currentPage()->objectName(), QStringLiteral("homePage"));

    app->resize(900, 700);  // same class
    settle();
    app->resize(700, 700);
    // There is no settle() between the two sizes, so both fall before the next publication. 700
    // and 650 are both tablet widths and must add a single entry.
    app->resize(650, 700);  // one change, measured twice
    settle();
    app->resize(420, 700);
    settle();
    EXPECT_EQ(published, (std::vector<std::optional<Breakpoints>>{Breakpoints::desktop, Breakpoints::tablet,
                                                                  Breakpoints::mobile}));
    EXPECT_TRUE(app->router()->frame()->isMobile());
}

TEST_F(AppViewTest, CoreSetUpRunsOncePerReturnToTheForeground) {
    mount();
    // Showing the window may itself count as a resume, so the test compares against the count
    // after mounting.
    const int atStart = resumes;
    // Inactive then Active is one return, the repeated Active adds none, and Hidden then Active is
    // the second, which gives 2.
    app->applicationStateChanged(Qt::ApplicationInactive);
    app->applicationStateChanged(Qt::ApplicationActive);
    app->applicationStateChanged(Qt::ApplicationActive);
    app->applicationStateChanged(Qt::ApplicationHidden);
    app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(resumes - atStart, 2);
}

TEST_F(AppViewTest, APopupThatActivatesTheAppIsNoReturnToTheForeground) {
    mount();
    const int atStart = resumes;
    // The window hidden (to the tray) and another program focused: a menu popped up on its own
    // makes the app active until it closes (the states a desktop reports; the offscreen
    // platform reports none of them itself).
    app->hide();
    settle();
    app->applicationStateChanged(Qt::ApplicationInactive);
    QMenu tray;
    tray.addAction(QStringLiteral("Quit"));
    tray.popup(QPoint(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return tray.isVisible(); }));
    // The app becomes active while its own window is still hidden and only the menu is visible, so
    // the count must not move.
    app->applicationStateChanged(Qt::ApplicationActive);
    settle();
    tray.close();
    settle();
    app->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(resumes, atStart);
    // The window shown and focused again: one resume.
    app->show();
    app->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive && app->isActiveWindow(); }));
    // If the platform has already reported this activation, the repeat must not count twice; the
    // total rises by exactly one either way.
    app->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(resumes, atStart + 1);
    // A menu of the shown window takes the focus and gives it back: still in the foreground.
    QMenu context(app.get());
    context.addAction(QStringLiteral("Copy"));
    context.popup(app->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(test::waitUntil([&] { return context.isVisible(); }));
    settle();
    context.close();
    settle();
    EXPECT_EQ(resumes, atStart + 1);
}

TEST_F(AppViewTest, BlackModeHasAPureBlackPage) {
    mount();
    container->notifier(themePreferencesProvider)->changeThemeMode(AppThemeMode::dark);
    // Read straight after the change with no settle(), so the scheme has to follow the preference
    // synchronously.
    const QColor darkPage = app->scheme().background;
    EXPECT_TRUE(app->scheme().dark);
    // Shows that plain dark is not already black; without this the black check below could pass
    // with no change of mode.
    EXPECT_NE(darkPage, QColor(Qt::black));
    container->notifier(themePreferencesProvider)->changeThemeMode(AppThemeMode::black);
    EXPECT_EQ(app->scheme().background, QColor(Qt::black));
    // Black mode replaces the page colour but keeps the accent generated from the seed colour.
    EXPECT_EQ(app->scheme().primary, ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), true).primary);
    container->notifier(themePreferencesProvider)->changeThemeMode(AppThemeMode::light);
    EXPECT_FALSE(app->scheme().dark);
}

TEST_F(AppViewTest, LanguageChangeRetitlesPagesAndFlipsTheLayout) {
    mount();
    app->router()->go(QStringLiteral("/settings"));
    settle();
    // The same label pointer is used through both language changes, so the page must be retitled
    // in place rather than rebuilt.
    auto* title = app->router()->currentPage()->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Settings"));
    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::fa);
    // Waits for the text to differ from the English title instead of matching a Persian one, which
    // keeps the test independent of the translation's wording.
    ASSERT_TRUE(test::waitUntil([&] { return title->text() != QStringLiteral("Settings"); }));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(app->theme().fontFamily, QString::fromUtf16(kPersianFontFamily));
    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::en);
    ASSERT_TRUE(test::waitUntil([&] { return title->text() == QStringLiteral("Settings"); }));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(AppViewTest, FirstStartGoesToTheIntro) {
    // Overwrites the value from SetUp(); the restart then gives the app a fresh container that has
    // not seen the old one.
    put(QStringLiteral("intro_completed"), false);
    restart();
    mount();
    EXPECT_EQ(app->router()->currentRouteName(), QStringLiteral("intro"));
}

}  // namespace
}  // namespace zarvo
