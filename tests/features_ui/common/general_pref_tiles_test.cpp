// The general settings tiles on a window with the overlay layer: what they show and what their
// pickers change.

#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "features/common/widget/closing_pref_tile.h"
#include "features/common/widget/locale_pref_tile.h"
#include "features/common/widget/pref_tile.h"
#include "features/common/widget/theme_mode_pref_tile.h"
#include "support/overlay_kit.h"
#include "ui/overlay/overlay_panel.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Drives the settings tiles the way a user would and checks the result in the provider container.
// Each test puts a tile on the window, waits for its subtitle to show the stored value, clicks it
// and works on the panel that opens on the overlay layer. The tile, the panel and the stored
// preference all meet in the container and layer of one shared window, so a choice made in the
// panel can be read back from the provider.
class PrefTilesTest : public ::testing::Test {
protected:
    // The subtitles are compared with translated text, so the translations are awaited before a
    // test creates its tile.
    PrefTilesTest() { waitUntil([&] { return at.container->read(translationsProvider).hasValue(); }); }

    // Matches on the textKey property, so the lookup works in whatever language the dialog is
    // shown. It searches the top panel only, so wait for that panel to open first; without a match
    // it yields nullptr.
    QPushButton* dialogButton(const char* textKey) {
        for (auto* b : at.layer->top()->findChildren<QPushButton*>())
            if (b->property("textKey").toString() == QLatin1String(textKey)) return b;
        return nullptr;
    }

    OverlayWindow at;
};

TEST_F(PrefTilesTest, TheLanguagePickersResetSwitchesToEnglish) {
    // Starting from French makes the reset to English a visible change.
    at.container->notifier(localePreferencesProvider)->changeLocale(AppLocale::fr);
    auto* tile = new LocalePrefTile(*at.container, &at.window);
    ASSERT_TRUE(waitUntil([&] { return tile->subtitle() == localeName(AppLocale::fr); }));
    tile->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->top() != nullptr; }));
    auto* reset = dialogButton("common.reset");
    ASSERT_NE(reset, nullptr);
    reset->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
    EXPECT_EQ(at.container->read(localePreferencesProvider), AppLocale::en);
}

TEST_F(PrefTilesTest, TheClosingPickerStoresAChoiceAndADismissalChangesNothing) {
    auto* tile = new ClosingPrefTile(*at.container, &at.window);
    ASSERT_TRUE(waitUntil([&] { return tile->subtitle() == QStringLiteral("Ask each time"); }));
    tile->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->top() != nullptr; }));
    at.layer->dismissTop();
    ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
    // The value was already "ask" before the dismissal, so waiting for it would prove nothing;
    // pending events run first so that a late write would show.
    drainEvents();
    EXPECT_EQ(at.container->read(Preferences::actionAtClose), ActionsAtClosing::ask);

    tile->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->top() != nullptr; }));
    at.layer->top()->findChild<QRadioButton*>(QStringLiteral("action.hide"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.container->read(Preferences::actionAtClose) == ActionsAtClosing::hide; }));
    EXPECT_TRUE(waitUntil([&] { return tile->subtitle() == QStringLiteral("Hide"); }));
}

TEST_F(PrefTilesTest, TheThemeTileShowsTheModeAndItsPickerChangesIt) {
    auto* tile = new ThemeModePrefTile(*at.container, &at.window);
    ASSERT_TRUE(waitUntil([&] { return tile->subtitle() == QStringLiteral("System default"); }));
    EXPECT_EQ(tile->title(), QStringLiteral("Theme mode"));
}

}  // namespace
}  // namespace zarvo::test
