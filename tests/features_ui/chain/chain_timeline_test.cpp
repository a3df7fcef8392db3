// The chain diagram offscreen: what the mode buttons and the "Final IP" marks show for each chain
// status, what the mode menus write and in which order, and the levels' connectors and texts.

#include "core/localization/translations_provider.h"
#include "core/theme/status_colours.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/widget/chain_mode_button.h"
#include "features/chain/widget/chain_mode_menu.h"
#include "features/chain/widget/chain_timeline_view.h"
#include "features/common/widget/custom_text_scroll.h"
#include "singbox/options/config_options.h"
#include "support/overlay_kit.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/adaptive_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using singbox::ConfigOptions;
using L = ChainTimelineLevel;

// Each row runs over the whole list of levels, so it proves both that the expected level has the
// mark and that no other level has it.
TEST(ChainTimelineLevelTest, FinalIpBelongsToExtraSecurityWhileItIsOnElseToTheMainProfile) {
    const struct {
        ChainStatus status;
        std::vector<L> shown;
    } table[] = {
        {ChainStatus::off, {L::mainProfile}},
        {ChainStatus::extraSecurity, {L::extraSecurity}},
        {ChainStatus::unblocker, {L::mainProfile}},
    };
    for (const auto& row : table) {
        std::vector<L> shown;
        for (L level : kChainTimelineLevels)
            if (showsFinalIp(level, row.status)) shown.push_back(level);
        EXPECT_EQ(shown, row.shown) << int(row.status);
    }
}

class ChainTimelineTest : public ::testing::Test {
protected:
    ChainTimelineTest() {
        // With animations off, colours and opacities reach their final values at once and can be
        // read right after a change. The switch is global, so the destructor turns it back on for
        // the tests that follow.
        ui::Animations::setEnabled(false);
        // The button and mark texts compared below are translated, so the view is built once the
        // translations are there.
        waitUntil([&] { return at.container->read(translationsProvider).hasValue(); });
        view = new ChainTimelineView(*at.container, &at.window);
        view->resize(600, 700);
        view->show();
    }
    ~ChainTimelineTest() override { ui::Animations::setEnabled(true); }

    // Only the extra security and unblocker levels have a mode menu; on the others modeMenu() is
    // null, so this helper maps to those two alone.
    ChainModeButton* button(ChainType type) {
        return view->level(type == ChainType::extraSecurity ? L::extraSecurity : L::unblocker)->header()->modeMenu()->button();
    }
    QMenu* menu(ChainType type) {
        return view->level(type == ChainType::extraSecurity ? L::extraSecurity : L::unblocker)->header()->modeMenu()->menu()->menu();
    }
    // Finds the entry by its object name, such as "psiphon", so the lookup does not depend on the
    // language.
    QAction* entry(ChainType type, const char* name) { return menu(type)->findChild<QAction*>(QString::fromLatin1(name)); }
    // A mark counts as shown above half opacity. The result keeps the order of
    // kChainTimelineLevels, so it can be compared directly with an expected list.
    std::vector<L> finalIpShown() {
        std::vector<L> out;
        for (L level : kChainTimelineLevels)
            if (view->level(level)->header()->finalIpOpacity() > 0.5) out.push_back(level);
        return out;
    }
    void setStatus(ChainStatus status) { at.container->notifier(ConfigOptions::chainStatus)->update(status); }

    OverlayWindow at;
    ChainTimelineView* view = nullptr;
};

TEST_F(ChainTimelineTest, TheButtonsAndTheFinalIpFollowTheChainStatus) {
    // Taken from the button's own palette, so the expected colours follow whatever theme the test
    // window uses.
    const ui::ColorScheme scheme = ui::schemeOfPalette(button(ChainType::extraSecurity)->palette());
    // Both layers are given the same mode, here and below the table. Whether a button reads "WARP"
    // or "Disable" then depends on the status alone: under extraSecurity the unblocker still has
    // warp stored, yet shows "Disable".
    at.container->notifier(ConfigOptions::extraSecurityMode)->update(ChainMode::warp);
    const struct {
        ChainStatus status;
        const char* extraLabel;
        const char* unblockerLabel;
        std::vector<L> finalIp;
    } table[] = {
        {ChainStatus::off, "Disable", "Disable", {L::mainProfile}},
        {ChainStatus::extraSecurity, "WARP", "Disable", {L::extraSecurity}},
        {ChainStatus::unblocker, "Disable", "WARP", {L::mainProfile}},
    };
    at.container->notifier(ConfigOptions::unblockerMode)->update(ChainMode::warp);
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.status));
        setStatus(row.status);
        for (const auto& [type, label] : {std::pair{ChainType::extraSecurity, row.extraLabel}, {ChainType::unblocker, row.unblockerLabel}}) {
            // Decides the expected icon and background, while the label comes from the table.
            const bool on = isEnable(type, row.status);
            EXPECT_EQ(button(type)->label(), QString::fromLatin1(label));
            // Asks whether the icon is shown relative to its button, so the answer does not depend
            // on the window around it being visible.
            EXPECT_EQ(button(type)->modeIcon()->isVisibleTo(button(type)), on);
            EXPECT_EQ(button(type)->background(), on ? scheme.primaryContainer : scheme.secondaryContainer);
            // On a layer that is off the icon is hidden, so its mode is not checked.
            if (on) {
                EXPECT_EQ(button(type)->modeIcon()->mode(), ChainMode::warp);
            }
        }
        EXPECT_EQ(finalIpShown(), row.finalIp);
    }
}

TEST_F(ChainTimelineTest, TheLabelsTakeTheirInkFromTheAppSheetInEitherTheme) {
    setStatus(ChainStatus::extraSecurity);
    // Reads the text colour from the widget's palette, where the style sheet's colour ends up.
    // rgb() leaves out the alpha, so only the red, green and blue parts are compared.
    auto ink = [](QWidget* w) { return w->palette().color(QPalette::WindowText).rgb(); };
    QWidget* onLabel = button(ChainType::extraSecurity)->findChild<QWidget*>(QStringLiteral("chainModeLabel"));
    QWidget* offLabel = button(ChainType::unblocker)->findChild<QWidget*>(QStringLiteral("chainModeLabel"));
    QLabel* finalIp = view->level(L::extraSecurity)->header()->findChild<QLabel*>(QStringLiteral("finalIp"));
    ASSERT_TRUE(onLabel && offLabel && finalIp);
    // Light runs first and dark last; the check after the loop relies on the dark sheet still
    // being in place.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const auto scheme = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
        at.window.setStyleSheet(ui::styleSheet(scheme, QString()));
        // Waits until this label has taken the new colour, after which the two button labels are
        // read without a wait of their own.
        EXPECT_TRUE(waitUntil([&] { return ink(finalIp) == status_colours::finalIp(dark).rgb(); }));
        EXPECT_EQ(ink(onLabel), scheme.onPrimaryContainer.rgb());
        EXPECT_EQ(ink(offLabel), scheme.onSecondaryContainer.rgb());
    }
    // A layer switched off takes the other tone at once.
    setStatus(ChainStatus::unblocker);
    // The extra security label was on and is now off, so it moves to the secondary tone. The
    // scheme is the dark one because that was the last pass of the loop.
    EXPECT_EQ(ink(onLabel), ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), true).onSecondaryContainer.rgb());
}

TEST_F(ChainTimelineTest, TheMenusWriteTheStatusThenTheModeAndDisableOnAnOffLayerWritesNothing) {
    QStringList labels;
    for (QAction* action : menu(ChainType::unblocker)->actions()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Disable"), QStringLiteral("Psiphon"), QStringLiteral("WARP"), QStringLiteral("Profile")}));

    entry(ChainType::unblocker, "disable")->trigger();
    // The layer was already off, so choosing "disable" must not even store the default; the key
    // stays absent from the preferences.
    EXPECT_FALSE(at.store->contains(QStringLiteral("chain-status")));

    // Starting with the other layer on and the mode at warp, the choice of "psiphon" below has to
    // change both values, and both listeners have something to report.
    setStatus(ChainStatus::extraSecurity);
    at.container->notifier(ConfigOptions::unblockerMode)->update(ChainMode::warp);
    QStringList writes;
    // This listener and the next append to one list, which is what makes the order between the two
    // options visible.
    auto status = at.container->listen(ConfigOptions::chainStatus, [&](const auto&, const ChainStatus& s) {
        writes << QStringLiteral("status:") + QString::fromLatin1(optionEntry(s).name.data(), qsizetype(optionEntry(s).name.size()));
    });
    auto mode = at.container->listen(ConfigOptions::unblockerMode, [&](const auto&, const ChainMode& m) {
        writes << QStringLiteral("mode:") + QString::fromLatin1(optionEntry(m).name.data(), qsizetype(optionEntry(m).name.size()));
    });
    entry(ChainType::unblocker, "psiphon")->trigger();
    EXPECT_EQ(writes, (QStringList{QStringLiteral("status:unblocker"), QStringLiteral("mode:psiphon")}));
    // One status value covers both layers, so switching the unblocker on switches extra security
    // off.
    EXPECT_EQ(button(ChainType::extraSecurity)->label(), QStringLiteral("Disable"));
    EXPECT_EQ(button(ChainType::unblocker)->label(), QStringLiteral("Psiphon"));

    // Disable on the layer that is on switches it off.
    entry(ChainType::unblocker, "disable")->trigger();
    EXPECT_EQ(at.container->read(ConfigOptions::chainStatus), ChainStatus::off);
    // Switching off changes the status alone. The chosen mode is kept for the next time the layer
    // is turned on.
    EXPECT_EQ(at.container->read(ConfigOptions::unblockerMode), ChainMode::psiphon);
}

TEST_F(ChainTimelineTest, TheLastLevelHasNoArrowheadAndTheMainProfileNoDescription) {
    for (L level : kChainTimelineLevels) {
        SCOPED_TRACE(chainTimelineLevelName(level).toStdString());
        // The arrowhead points on to the next level, and filtering is the last one.
        EXPECT_EQ(view->level(level)->arrow()->arrowHead(), level != L::filtering);
        EXPECT_EQ(view->level(level)->description() == nullptr, level == L::mainProfile);
        // The four helpers' lookups rest on this: a mode menu exists on exactly these two levels.
        EXPECT_EQ(view->level(level)->header()->modeMenu() != nullptr, level == L::extraSecurity || level == L::unblocker);
    }
    EXPECT_EQ(view->level(L::unblocker)->header()->finalIpLabel()->text(), QStringLiteral("Final IP"));
    // Only the beginning is compared, so the rest of the description may change without breaking
    // this test.
    EXPECT_TRUE(view->level(L::app)->description()->text().startsWith(QStringLiteral("Start point:")));
}

}  // namespace
}  // namespace zarvo::test
