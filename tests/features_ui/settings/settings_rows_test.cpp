// The rows shared by the settings pages: a bound switch (plain and inverted) follows its preference
// both ways, a port tile refuses what is no port and its switch takes its own tap, a range tile
// writes only a readable range, and the list page keeps its rows in order.

#include "core/localization/translations_provider.h"
#include "features/settings/widget/settings_list_page.h"
#include "features/settings/widget/bound_switch_tile.h"
#include "features/settings/widget/settings_rows.h"
#include "singbox/options/config_options.h"
#include "support/overlay_kit.h"
#include "ui/overlay/setting_input_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using Options = singbox::ConfigOptions;

// Builds single rows over a container's real preferences, presses them and compares what the row
// shows with what the preference holds. A row that takes text opens an input dialog on the overlay
// layer; enter() fills it in, presses OK and returns once the dialog has closed and the events
// have run, so a test can read the preference straight after. Rounds that share a preference reset
// it first and delete their tile at the end.
class SettingsRowsTest : public ::testing::Test {
protected:
    // Some tests compare translated titles, and these load asynchronously, so the wait comes
    // before a test body builds its first row.
    SettingsRowsTest() { waitUntil([&] { return at.container->read(translationsProvider).hasValue(); }); }

    // Types `text` into the input dialog a tap opened and presses OK.
    void enter(const QString& text) {
        // A failed assertion returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<ui::SettingInputDialog*>(at.layer->top()) != nullptr; }));
        auto* dialog = qobject_cast<ui::SettingInputDialog*>(at.layer->top());
        dialog->field()->setText(text);
        dialog->okButton()->click();
        ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
        // Refused input changes nothing that could be waited for, so the events are run here for
        // accepted and refused text alike.
        drainEvents();
    }

    OverlayWindow at;
};

TEST_F(SettingsRowsTest, ABoundSwitchShowsAndWritesItsPreferencePlainOrInverted) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        at.container->notifier(Options::strictRoute)->reset();  // true
        SwitchTile::Options options;
        options.titleKey = QStringLiteral("pages.settings.inbound.strictRoute");
        options.icon = QStringLiteral("merge");
        auto* tile = new BoundSwitchTile(*at.container, Options::strictRoute, options, &at.window, inverted);
        // The switch shows the stored value, turned round when inverted. With true stored, the
        // plain one starts on and the inverted one off; a click then stores false in both rounds,
        // by turning the first off and the second on.
        EXPECT_EQ(tile->value(), !inverted);
        EXPECT_EQ(tile->title(), QStringLiteral("Strict route"));
        tile->click();
        EXPECT_EQ(at.container->read(Options::strictRoute), false);
        EXPECT_EQ(tile->value(), inverted);
        // A change made elsewhere shows at once.
        at.container->notifier(Options::strictRoute)->update(true);
        EXPECT_EQ(tile->value(), !inverted);
        // The click must write directly, without opening a dialog as the value rows do.
        EXPECT_TRUE(at.layer->panels().empty());
        delete tile;
    }
}

TEST_F(SettingsRowsTest, ASwitchRowTitledByATextShowsItAsItStands) {
    SwitchTile::Options options;
    // `title` holds the text itself, where `titleKey` in the test above names a translation.
    options.title = QStringLiteral("Значки");
    options.subtitle = QStringLiteral("Галочка");
    std::vector<bool> asked;
    SwitchTile tile(*at.container, options, [&](bool on) { asked.push_back(on); }, &at.window);
    EXPECT_EQ(tile.title(), QStringLiteral("Значки"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Галочка"));
    // A click asks for the opposite of the shown value. Nobody sets the value here, so it stays
    // false and the second click asks for true again.
    tile.click();
    tile.click();
    // The row asks; only its source moves the switch.
    EXPECT_EQ(asked, (std::vector<bool>{true, true}));
    EXPECT_FALSE(tile.value());
}

TEST_F(SettingsRowsTest, APortTileTakesPortsOnlyAndItsSwitchTakesItsOwnTap) {
    EXPECT_EQ(parseWholeNumber(QStringLiteral("443")), 443);
    // "-1" is a number but not a whole one in this sense, "4 4" has a space inside, and the last
    // entry is all digits but lies beyond the 32-bit limit of 2147483647.
    for (const char* bad : {"", "-1", "4 4", "x", "99999999999"}) EXPECT_EQ(parseWholeNumber(QString::fromLatin1(bad)), std::nullopt) << bad;

    auto* tile = makePortTile(*at.container, Options::directPort, &Options::enableDirectPort,
                              QStringLiteral("pages.settings.inbound.directPort"), QStringLiteral("directPort"), &at.window);
    EXPECT_EQ(tile->subtitle(), QStringLiteral("12337"));
    tile->click();
    // 70000 parses as a whole number but is above the highest port, 65535, so the range check has
    // to refuse it and the default 12337 stays.
    enter(QStringLiteral("70000"));
    EXPECT_EQ(at.container->read(Options::directPort), 12337);
    // The dialog closes after refused input too, so the next try needs a new tap.
    tile->click();
    enter(QStringLiteral("8080"));
    EXPECT_EQ(at.container->read(Options::directPort), 8080);
    EXPECT_EQ(tile->subtitle(), QStringLiteral("8080"));

    auto* toggle = tile->findChild<QCheckBox*>(QStringLiteral("directPortSwitch"));
    ASSERT_NE(toggle, nullptr);
    // The switch sits inside the tile. If its click reached the tile as well, the port dialog
    // would open, which the empty panel list rules out.
    toggle->click();
    drainEvents();
    EXPECT_FALSE(at.container->read(Options::enableDirectPort));
    EXPECT_TRUE(at.layer->panels().empty());
    // Turning the port off neither disables the row nor loses the number, so it can still be
    // edited.
    EXPECT_TRUE(tile->isEnabled());
    EXPECT_EQ(at.container->read(Options::directPort), 8080);
}

TEST_F(SettingsRowsTest, ARangeTileWritesOnlyAReadableRange) {
    // Each round starts from the default, so refused text leaves that default on show: "1-x" keeps
    // 10-30 and "1-2-3" keeps 1-3. A single number is accepted and shown alone, as "7".
    const struct {
        bool allowEmpty;
        const char* entered;
        const char* shown;  // after the write
    } table[] = {
        {false, "", "10-30"}, {false, "1-x", "10-30"}, {false, "7", "7"}, {false, "5-9", "5-9"},
        {true, "", "Not set"}, {true, "1-2-3", "1-3"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.entered) + (row.allowEmpty ? " (empty allowed)" : ""));
        // The fragment size (10-30) refuses the empty range, the noise count (1-3) takes it.
        const auto& pref = row.allowEmpty ? Options::unblockerWarpNoise : Options::tlsFragmentSize;
        at.container->notifier(pref)->reset();
        auto options = rangeTileOptions(QStringLiteral("pages.settings.tlsTricks.size"), QStringLiteral("straighten"), row.allowEmpty);
        // The first type is what the preference stores, the second what the dialog edits, so the
        // typed text has to be converted before it is written.
        auto* tile = new ValuePreferenceWidget<OptionalRange, QString>(*at.container, pref, options, &at.window);
        tile->click();
        enter(QString::fromLatin1(row.entered));
        EXPECT_EQ(tile->subtitle(), QString::fromLatin1(row.shown));
        delete tile;
    }
}

TEST_F(SettingsRowsTest, AListPageKeepsItsRowsInOrderUnderItsTitle) {
    // A callback, even one that does nothing, gives the page its back button; the empty one passed
    // to `root` below leaves the button out.
    SettingsListPage page(*at.container, QStringLiteral("SomePage"), QStringLiteral("pages.settings.dns.title"), [] {});
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("DNS"));
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("back")), nullptr);
    // addRow returns the row it was given, so the pointers can be compared with rows() directly.
    auto* a = page.addRow(new QLabel(QStringLiteral("a")));
    auto* b = page.addRow(new QLabel(QStringLiteral("b")));
    EXPECT_EQ(page.rows(), (QList<QWidget*>{a, b}));
    page.clearRows();
    EXPECT_TRUE(page.rows().isEmpty());
    SettingsListPage root(*at.container, QStringLiteral("RootPage"), QStringLiteral("pages.settings.dns.title"), {});
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("back")), nullptr);
}

}  // namespace
}  // namespace zarvo::test
