// The theme mode preference, the window-size classes and the connection button's colours.

#include "core/preferences/preferences_test_support.h"
#include "core/theme/app_theme.h"
#include "core/theme/breakpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvo {
namespace {

class ThemeStateTest : public test::PreferencesTest {};

TEST_F(ThemeStateTest, ThemeModeReadsTheStoredNameAndStoresTheChoice) {
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::system);
    container->notifier(themePreferencesProvider)->changeThemeMode(AppThemeMode::black);
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::black);
    EXPECT_EQ(store->get(ThemePreferences::kKey), StoredValue(QStringLiteral("black")));
    restart();
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::black);
    put(ThemePreferences::kKey, QStringLiteral("sepia"));
    restart();
    EXPECT_EQ(container->read(themePreferencesProvider), AppThemeMode::system);
}

TEST(BreakpointTest, ClassOfWidth) {
    const std::pair<double, Breakpoints> rows[] = {
        {0, Breakpoints::mobile},         {599.9, Breakpoints::mobile},  {600, Breakpoints::tablet},
        {839.9, Breakpoints::tablet},     {840, Breakpoints::desktop},   {5000, Breakpoints::desktop},
        {std::numeric_limits<double>::quiet_NaN(), Breakpoints::desktop},
    };
    for (const auto& [width, expected] : rows) {
        SCOPED_TRACE(width);
        EXPECT_EQ(breakpointOfWidth(width), expected);
        EXPECT_EQ(Breakpoint::ofWidth(width).isMobile(), expected == Breakpoints::mobile);
    }
    EXPECT_EQ(Breakpoint::ofWidth(420).toString(), QStringLiteral("Breakpoint{name: mobile, width: 420.0}"));
    EXPECT_EQ(Breakpoint::ofWidth(839.9).toString(), QStringLiteral("Breakpoint{name: tablet, width: 839.9}"));
}

TEST(BreakpointTest, UpdatingWithTheSameClassDoesNotNotify) {
    state::ManualScheduler scheduler;
    state::Container container({}, &scheduler);
    std::vector<std::optional<bool>> mobile;
    auto sub = container.listen(isMobileBreakpointProvider, [&](const auto&, const std::optional<bool>& v) { mobile.push_back(v); }, true);
    int updates = 0;
    auto counted = container.listen(activeBreakpointNotifierProvider, [&](const auto&, const auto&) { ++updates; });
    auto notifier = container.notifier(activeBreakpointNotifierProvider);
    notifier->update(Breakpoints::desktop);
    notifier->update(Breakpoints::desktop);
    notifier->update(Breakpoints::tablet);
    notifier->update(Breakpoints::mobile);
    EXPECT_EQ(updates, 3);
    // tablet and desktop are the same for the derived value.
    EXPECT_EQ(mobile, (std::vector<std::optional<bool>>{std::nullopt, false, true}));
}

TEST(ConnectionButtonThemeTest, LerpMovesBothColours) {
    const ConnectionButtonTheme a;
    EXPECT_EQ(a.idleColor.rgba(), 0xFF4A4D8Bu);
    EXPECT_EQ(a.connectedColor.rgba(), 0xFF44A334u);
    const ConnectionButtonTheme b{QColor(0, 0, 0), QColor(255, 255, 255)};
    EXPECT_EQ(a.lerp(b, 0), a);
    EXPECT_EQ(a.lerp(b, 1), b);
    const auto half = a.lerp(b, 0.5);
    EXPECT_EQ(half.idleColor, QColor(0x25, 0x27, 0x46));
    EXPECT_EQ(half.connectedColor, QColor(0xA2, 0xD1, 0x9A));
}

TEST(AppThemeTest, PersianUsesItsFont) {
    EXPECT_EQ(AppTheme::of(AppThemeMode::dark, AppLocale::fa).fontFamily, QString::fromUtf16(kPersianFontFamily));
    for (AppLocale l : kAppLocales) {
        if (l != AppLocale::fa) {
            EXPECT_TRUE(AppTheme::of(AppThemeMode::dark, l).fontFamily.isEmpty());
        }
    }
}

}  // namespace
}  // namespace zarvo
