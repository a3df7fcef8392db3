// The chain page over the real profile stack and preferences: the rows of each layer and mode,
// what the port, noise and license rows write and show, the main profile's line, and the profile
// picker.

#include "core/localization/translations_provider.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/chain/overview/chain_options_page.h"
#include "features/chain/widget/chain_mode_menu.h"
#include "features/chain/widget/chain_timeline.h"
#include "features/common/widget/pref_tile.h"
#include "features/common/widget/ip_country_flag.h"
#include "features/profile/profile_test_env.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/notice_layer.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/setting_input_dialog.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "ui/theme/theme.h"
#include "ui/widget/adaptive_menu.h"
#include "ui/widget/elided_label.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Options = singbox::ConfigOptions;

// The page runs on the container of the profile stack, inside a window whose overlay and notice
// layers are made by hand. Tests change preferences through set() or the page's own controls, then
// read the rows with rows() and row().
class ChainOptionsPageTest : public test::ProfileStackTest {
protected:
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
        repository();
        window.resize(900, 900);
        layer = new ui::OverlayLayer(&window);
        auto* notices = new ui::NoticeLayer(&window);
        // Dialogs find their place through this key. Registering the layers here makes a dialog
        // opened by the page land in `layer`, where opened() looks for it.
        const auto key = container->read(ui::rootNavKeyProvider);
        key->layer = layer;
        key->notices = notices;
        window.show();
        // The tests compare English row texts, so the translations have to be loaded before a page
        // is built.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
    }
    void TearDown() override {
        // The page was given the container by reference, so it goes before the base class takes
        // the stack down. A test that never called open() deletes a null pointer, which does
        // nothing.
        delete page;
        ProfileStackTest::TearDown();
    }
    // Meant to be called once per test, since `page` remembers a single page. Preferences may be
    // set before or after it, as the page follows their changes.
    void open() {
        page = new ChainOptionsPage(*container, [this] { ++backs; }, &window);
        page->resize(window.size());
        page->show();
        test::drainEvents();
    }
    void addLocal() {
        // Each call adds the same links again as a separate profile, so two calls give two. A
        // failure here ends only this helper, which is why the test that needs both checks the
        // number itself.
        ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))).has_value());
    }
    void set(ChainStatus status, ChainMode extraSecurity, ChainMode unblocker) {
        // Both modes are written before the status, so a layer comes on with its mode already
        // chosen. Draining the events lets the page rebuild its rows before the test reads them.
        container->notifier(Options::extraSecurityMode)->update(extraSecurity);
        container->notifier(Options::unblockerMode)->update(unblocker);
        container->notifier(Options::chainStatus)->update(status);
        test::drainEvents();
    }
    QStringList rows(ChainType type) {
        QStringList names;
        // The names keep the order of layerRows(), so comparing the lists checks the order of the
        // rows as well as which ones exist.
        for (QWidget* row : page->layerRows(type)) names << row->objectName();
        return names;
    }
    // Null when the layer has no such row, or when that row is not a PrefTile. Look the row up
    // again after a change instead of keeping the pointer, since a change of mode or value may
    // replace it.
    PrefTile* row(ChainType type, const char* name) {
        for (QWidget* r : page->layerRows(type))
            if (r->objectName() == QLatin1String(name)) return qobject_cast<PrefTile*>(r);
        return nullptr;
    }
    // Null after a timeout, so callers assert on the result before using it.
    template <class D>
    D* opened() {
        if (!test::waitUntil([&] { return qobject_cast<D*>(layer->top()) != nullptr; })) return nullptr;
        return qobject_cast<D*>(layer->top());
    }
    // Types `text` into the input dialog that `tile` opens and presses OK.
    void enter(PrefTile* tile, const QString& text) {
        ASSERT_NE(tile, nullptr);
        tile->click();
        auto* dialog = opened<ui::SettingInputDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(text);
        dialog->okButton()->click();
        // The input dialog closes on OK even when the value is refused, so this wait works for
        // both outcomes. Whether anything was written has to be checked in the preferences.
        ASSERT_TRUE(test::waitUntil([&] { return layer->panels().empty(); }));
        test::drainEvents();
    }

    QWidget window;
    // The window owns the layer. This pointer turns null by itself when the layer is destroyed.
    QPointer<ui::OverlayLayer> layer;
    ChainOptionsPage* page = nullptr;
    int backs = 0;
};

TEST_F(ChainOptionsPageTest, EachLayerShowsTheRowsOfItsModeOnlyWhileItIsOn) {
    open();
    // The warp mode is the one whose rows differ between the layers: the unblocker has all seven,
    // the extra security only the licence key. Psiphon and profile show the same rows in either
    // layer.
    const QStringList warpUnblocker{QStringLiteral("licenseKey"), QStringLiteral("cleanIp"),   QStringLiteral("port"),
                                    QStringLiteral("noiseCount"), QStringLiteral("noiseMode"), QStringLiteral("noiseSize"),
                                    QStringLiteral("noiseDelay")};
    const QStringList psiphon{QStringLiteral("region"), QStringLiteral("conduitPairing")};
    const QStringList profile{QStringLiteral("profile")};
    const struct {
        ChainStatus status;
        ChainMode extraSecurity, unblocker;
        QStringList extraRows, unblockerRows;
    } table[] = {
        {ChainStatus::off, ChainMode::warp, ChainMode::warp, {}, {}},
        {ChainStatus::extraSecurity, ChainMode::warp, ChainMode::warp, {QStringLiteral("licenseKey")}, {}},
        {ChainStatus::extraSecurity, ChainMode::psiphon, ChainMode::warp, psiphon, {}},
        {ChainStatus::extraSecurity, ChainMode::profile, ChainMode::warp, profile, {}},
        {ChainStatus::unblocker, ChainMode::warp, ChainMode::warp, {}, warpUnblocker},
        {ChainStatus::unblocker, ChainMode::warp, ChainMode::psiphon, {}, psiphon},
        {ChainStatus::unblocker, ChainMode::warp, ChainMode::profile, {}, profile},
        {ChainStatus::off, ChainMode::profile, ChainMode::profile, {}, {}},
    };
    // All cases run on one open page, so each also checks that the rows of the case before it are
    // gone. The modes of a layer that is off are set too and must have no effect.
    for (const auto& line : table) {
        SCOPED_TRACE(testing::Message() << int(line.status) << " " << int(line.extraSecurity) << " " << int(line.unblocker));
        set(line.status, line.extraSecurity, line.unblocker);
        EXPECT_EQ(rows(ChainType::extraSecurity), line.extraRows);
        EXPECT_EQ(rows(ChainType::unblocker), line.unblockerRows);
    }
    // The mode buttons of the diagram switch the rows too.
    set(ChainStatus::off, ChainMode::warp, ChainMode::warp);
    auto* menu = page->timeline(ChainTimelineLevel::unblocker)->header()->modeMenu();
    menu->menu()->menu()->findChild<QAction*>(QStringLiteral("psiphon"))->trigger();
    test::drainEvents();
    // The status was off just before, so picking a mode in the menu has also switched the
    // unblocker on. The other layer stays without rows.
    EXPECT_EQ(rows(ChainType::unblocker), psiphon);
    EXPECT_EQ(rows(ChainType::extraSecurity), QStringList());
}

TEST_F(ChainOptionsPageTest, TheWarpRowsWriteTheirPreferencesAndRefuseWhatIsNoPortOrRange) {
    open();
    set(ChainStatus::unblocker, ChainMode::warp, ChainMode::warp);

    // The first row edits the unblocker's key and never shows it.
    enter(row(ChainType::unblocker, "licenseKey"), QStringLiteral("Ab12-cd34-EF56"));
    EXPECT_EQ(container->read(Options::unblockerWarpLicenseKey), QStringLiteral("Ab12-cd34-EF56"));
    // Both layers have a licence key of their own; writing one must leave the other empty.
    EXPECT_EQ(container->read(Options::extraSecurityWarpLicenseKey), QString());
    const QString shown = row(ChainType::unblocker, "licenseKey")->subtitle();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QStringLiteral("Not set"));
    // The subtitle has to show that a key is set without giving any of it away. Searching for each
    // of the three groups, in any letter case, also catches a subtitle that shows just a part of
    // the key.
    for (const QString& piece : {QStringLiteral("Ab12"), QStringLiteral("cd34"), QStringLiteral("EF56")})
        EXPECT_FALSE(shown.contains(piece, Qt::CaseInsensitive));
    enter(row(ChainType::unblocker, "licenseKey"), QString());
    EXPECT_EQ(row(ChainType::unblocker, "licenseKey")->subtitle(), QStringLiteral("Not set"));

    // The port: 70000 is refused, 443 is stored.
    EXPECT_EQ(row(ChainType::unblocker, "port")->subtitle(), QStringLiteral("0"));
    enter(row(ChainType::unblocker, "port"), QStringLiteral("70000"));
    // 70000 is above 65535, the highest port. The refused entry leaves the earlier value of 0
    // untouched and is not cut down to the limit.
    EXPECT_EQ(container->read(Options::unblockerWarpPort), 0);
    enter(row(ChainType::unblocker, "port"), QStringLiteral("443"));
    EXPECT_EQ(container->read(Options::unblockerWarpPort), 443);
    EXPECT_EQ(row(ChainType::unblocker, "port")->subtitle(), QStringLiteral("443"));

    // The noise count: an empty text is the empty range ("Not set"); a bound that is no number
    // writes nothing.
    EXPECT_EQ(row(ChainType::unblocker, "noiseCount")->subtitle(), QStringLiteral("1-3"));
    enter(row(ChainType::unblocker, "noiseCount"), QString());
    // Clearing the text replaces the default 1-3 with a range without bounds. It is stored as an
    // empty string, so it can be told from a preference that was never written and would read as
    // the default.
    EXPECT_EQ(container->read(Options::unblockerWarpNoise), OptionalRange{});
    EXPECT_EQ(store->get(QStringLiteral("unblocker-warp-noise")), StoredValue(QString()));
    EXPECT_EQ(row(ChainType::unblocker, "noiseCount")->subtitle(), QStringLiteral("Not set"));
    enter(row(ChainType::unblocker, "noiseDelay"), QStringLiteral("5-x"));
    // "5-x" has a usable first bound, but the range is taken whole or not at all: the 5 is dropped
    // too and the default 10-30 stays.
    EXPECT_EQ(container->read(Options::unblockerWarpNoiseDelay), (OptionalRange{10, 30}));
    enter(row(ChainType::unblocker, "noiseSize"), QStringLiteral("20-40"));
    // The text is split at the dash into the bounds 20 and 40, and the subtitle puts them together
    // in the same form.
    EXPECT_EQ(container->read(Options::unblockerWarpNoiseSize), (OptionalRange{20, 40}));
    EXPECT_EQ(row(ChainType::unblocker, "noiseSize")->subtitle(), QStringLiteral("20-40"));

    // The texts are stored as typed.
    enter(row(ChainType::unblocker, "cleanIp"), QStringLiteral("162.159.192.1"));
    enter(row(ChainType::unblocker, "noiseMode"), QStringLiteral("m6"));
    EXPECT_EQ(container->read(Options::unblockerWarpCleanIp), QStringLiteral("162.159.192.1"));
    EXPECT_EQ(container->read(Options::unblockerWarpNoiseMode), QStringLiteral("m6"));
}

TEST_F(ChainOptionsPageTest, ThePsiphonRowsShowTheRegionWithItsFlagAndThePairingOrNotSet) {
    open();
    set(ChainStatus::extraSecurity, ChainMode::psiphon, ChainMode::warp);
    auto* region = row(ChainType::extraSecurity, "region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->subtitle(), QStringLiteral("Auto"));
    region->click();
    auto* picker = opened<ui::SettingPickerDialog>();
    ASSERT_NE(picker, nullptr);
    // The count and the positions 18 and 6 are tied to the order of the region list; adding or
    // moving a region means changing them here.
    ASSERT_EQ(picker->choices()->count(), 32);
    EXPECT_EQ(picker->choices()->textAt(18), QStringLiteral("India (in)"));
    picker->choices()->choose(6);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Options::extraSecurityPsiphonRegion) == PsiphonRegion::switzerland; }));
    test::drainEvents();
    // The row is fetched again because the page may have built a new one for the changed region.
    region = row(ChainType::extraSecurity, "region");
    EXPECT_EQ(region->subtitle(), QStringLiteral("Switzerland (ch)"));
    auto* flag = region->findChild<IPCountryFlag*>(QStringLiteral("flag"));
    ASSERT_NE(flag, nullptr);
    // isHidden() asks whether the flag itself was hidden and doesn't depend on its parents being
    // on screen.
    EXPECT_FALSE(flag->isHidden());
    EXPECT_EQ(flag->countryCode(), QStringLiteral("ch"));
    // The region belongs to one layer: Switzerland was chosen for the extra security, and the
    // unblocker still has its automatic default.
    EXPECT_EQ(container->read(Options::unblockerPsiphonRegion), PsiphonRegion::auto_);

    EXPECT_EQ(row(ChainType::extraSecurity, "conduitPairing")->subtitle(), QStringLiteral("Not set"));
    enter(row(ChainType::extraSecurity, "conduitPairing"), QStringLiteral("pair-77"));
    EXPECT_EQ(container->read(Options::extraSecurityPsiphonConduitPairingId), QStringLiteral("pair-77"));
    // Unlike the licence key, the pairing id is shown as it was typed.
    EXPECT_EQ(row(ChainType::extraSecurity, "conduitPairing")->subtitle(), QStringLiteral("pair-77"));
}

// No profile is added here, so there is no active one for the layer to take. The id stays unset
// and the row stays blank, while the main line says "Not set".
TEST_F(ChainOptionsPageTest, WithoutAProfileTheMainLineReadsNotSetAndTheProfileRowIsEmpty) {
    open();
    set(ChainStatus::unblocker, ChainMode::warp, ChainMode::profile);
    EXPECT_EQ(page->mainProfileLine()->text(), QStringLiteral("Not set"));
    auto* profile = row(ChainType::unblocker, "profile");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->subtitle(), QString());
    EXPECT_EQ(container->read(Options::unblockerProfileId), std::nullopt);
    // The main profile's level has no description.
    EXPECT_EQ(page->timeline(ChainTimelineLevel::mainProfile)->description(), nullptr);
}

TEST_F(ChainOptionsPageTest, TheProfilePickerStoresTheChosenProfileForItsLayer) {
    addLocal();
    addLocal();
    const std::vector<ProfileEntity> stored = profiles();
    ASSERT_EQ(stored.size(), 2u);
    // Which of the two is active is read from the entities, so the test doesn't depend on the
    // order in which profiles() returns them.
    const ProfileEntity active = stored[0].active() ? stored[0] : stored[1];
    const ProfileEntity other = stored[0].active() ? stored[1] : stored[0];
    open();
    ASSERT_TRUE(test::waitUntil([&] { return page->mainProfileLine()->text() == active.name(); }));
    set(ChainStatus::extraSecurity, ChainMode::profile, ChainMode::warp);

    // The layer takes the active profile until one is chosen.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Options::extraSecurityProfileId) == active.id(); }));
    // The row is looked up anew on each try and may be missing while the page rebuilds, so it is
    // checked for null before its subtitle is read.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* r = row(ChainType::extraSecurity, "profile");
        return r && r->subtitle() == active.name();
    }));
    row(ChainType::extraSecurity, "profile")->click();
    auto* picker = opened<ui::SettingPickerDialog>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->choices()->count(), 2);
    // The active profile leads the list.
    EXPECT_EQ(picker->choices()->textAt(0), active.name());
    EXPECT_EQ(picker->choices()->textAt(1), other.name());
    picker->choices()->choose(1);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Options::extraSecurityProfileId) == other.id(); }));
    // The unblocker has no choice of its own, so it still reads as the active profile. The pick in
    // the other layer must not reach it.
    EXPECT_EQ(container->read(Options::unblockerProfileId), active.id());
    // The profile is loaded after its id has changed. Until then the notifier may have no value,
    // hold an empty one or still hold the former profile, so the three conditions are checked in
    // that order. The row's subtitle is read only after this.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto chain = container->read(chainProfileNotifierProvider(ChainType::extraSecurity));
        const auto* profile = chain.valueOrNull();
        return profile && *profile && (*profile)->id() == other.id();
    }));
    EXPECT_EQ(row(ChainType::extraSecurity, "profile")->subtitle(), other.name());
    // The main profile stays the active one.
    EXPECT_EQ(page->mainProfileLine()->text(), active.name());
}

}  // namespace
}  // namespace zarvo
