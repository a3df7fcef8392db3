// The settings page over a real profile store: its sections (the chain section only with a stored
// profile; Logs and About always), where they lead, and the options menu's import (only after the
// confirmation) and reset.

#include "core/exchange/recording_exchange.h"
#include "core/localization/translations_provider.h"
#include "features/app/overview/settings_page.h"
#include "features/app/widget/always_on_vpn_tile.h"
#include "features/profile/profile_test_env.h"
#include "features/tolvane/widget/country_settings_tile.h"
#include "features/tolvane/widget/edition_places.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/notice_layer.h"
#include "ui/overlay/confirmation_dialog.h"
#include "ui/theme/theme.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QToolButton>

#include "support/ink.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Options = singbox::ConfigOptions;

// Drives the real page inside a plain window and reads back its section list, the routes it asks
// for and the stored option values. SetUp puts an overlay layer where dialogs can be found, builds
// the page and waits for the translations. Navigation is replaced by two callbacks that write to
// `routes`, so a section press is recorded and leads nowhere. The tests press buttons and menu
// actions as a user would, then poll with waitUntil where the answer arrives through the event
// loop.
class SettingsPageTest : public test::ProfileStackTest {
protected:
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
        repository();
        window.resize(900, 700);
        layer = new ui::OverlayLayer(&window);
        auto* notices = new ui::NoticeLayer(&window);
        // The container hands out this key, and dialogs reach the window through it. Without
        // `layer` in it, confirmation() would have nothing of this window to look at.
        const auto key = container->read(ui::rootNavKeyProvider);
        key->layer = layer;
        key->notices = notices;
        // Both callbacks append to the same list, so the order of presses is kept whether a target
        // is a bare name ("logs") or a location ("/home").
        SettingsPage::Navigation nav;
        nav.goNamed = [this](const QString& name) { routes << name; };
        nav.go = [this](const QString& location) { routes << location; };
        page = new SettingsPage(*container, nav, &window);
        page->resize(window.size());
        window.show();
        // Translations load asynchronously. A fatal failure here skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
    }
    void TearDown() override {
        // The page was built on `*container`, so it goes before the base class takes its stack
        // down. Deleting it also removes it from the window's children, and the window does not
        // delete it a second time.
        delete page;
        ProfileStackTest::TearDown();
    }
    std::vector<state::Override> extraOverrides() override {
        // The cast gives the provider its interface type while sharing ownership, so a test can
        // still set `content` on the same fake that the page reads.
        return {clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard)),
                editionPlacesOverride()};
    }

    // findChild searches nested children as well, so a submenu entry is reached by object name
    // alone; an unknown name gives null.
    QAction* action(const char* name) { return page->optionsMenu()->findChild<QAction*>(QString::fromLatin1(name)); }
    // The wait's result is not used: on a timeout the second cast yields null, which is what the
    // callers assert on.
    ui::ConfirmationDialog* confirmation() {
        test::waitUntil([&] { return qobject_cast<ui::ConfirmationDialog*>(layer->top()) != nullptr; });
        return qobject_cast<ui::ConfirmationDialog*>(layer->top());
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    QWidget window;
    QPointer<ui::OverlayLayer> layer;
    SettingsPage* page = nullptr;
    QStringList routes;
};

TEST_F(SettingsPageTest, TheChainSectionFollowsTheStoredProfilesAndLogsAndAboutAlwaysShow) {
    const QStringList withoutChain{
        QStringLiteral("section.general"),   QStringLiteral("section.routingOptions"), QStringLiteral("section.dnsOptions"),
        QStringLiteral("section.inboundOptions"), QStringLiteral("section.tlsTricks"), QStringLiteral("section.logs"),
        QStringLiteral("section.about")};
    // The absence of a section cannot be waited for, so pending events run first; a chain section
    // added without a profile would show by then.
    test::drainEvents();
    EXPECT_EQ(page->shownSections(), withoutChain);
    auto* country = page->findChild<CountrySettingsTile*>();
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->parentWidget()->objectName(), QStringLiteral("countryTileSlot"));
    EXPECT_TRUE(country->isVisibleTo(page));
    // The always-on VPN entry holds its place after the country and shows nothing here.
    auto* alwaysOn = page->findChild<AlwaysOnVpnTile*>(QStringLiteral("alwaysOnVpnTile"));
    ASSERT_NE(alwaysOn, nullptr);
    const QLayout* list = alwaysOn->parentWidget()->layout();
    // indexOf gives -1 for a widget outside the layout and 0 for the first one. Neither has a
    // neighbour at `at - 1`, hence the check before itemAt.
    const int at = list->indexOf(alwaysOn);
    ASSERT_GT(at, 0);
    EXPECT_EQ(list->itemAt(at - 1)->widget()->objectName(), QStringLiteral("countryTileSlot"));
    EXPECT_EQ(list->itemAt(at + 1)->widget()->objectName(), QStringLiteral("updateSettingsTileSlot"));
    EXPECT_FALSE(alwaysOn->isVisibleTo(page));

    const auto added = run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt")))));
    ASSERT_TRUE(added.has_value());
    QStringList withChain = withoutChain;
    withChain.insert(1, QStringLiteral("section.chainOptions"));
    // Nothing tells the page to refresh: the new section has to come from the page following the
    // store.
    ASSERT_TRUE(test::waitUntil([&] { return page->shownSections() == withChain; }));

    // A narrow window lists the same sections.
    window.resize(400, 700);
    // The page was sized by hand in SetUp, not by a layout, so it does not follow the window and
    // needs its own resize.
    page->resize(window.size());
    test::drainEvents();
    EXPECT_EQ(page->shownSections(), withChain);

    const ProfileEntity stored = profiles().front();
    ASSERT_TRUE(run(repository()->deleteById(stored.id(), stored.active())).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return page->shownSections() == withoutChain; }));

    // The section buttons carry the same names as shownSections() lists. The routes are compared
    // without a wait, so a click must navigate before it returns.
    page->findChild<QPushButton*>(QStringLiteral("section.logs"))->click();
    page->findChild<QPushButton*>(QStringLiteral("section.about"))->click();
    page->findChild<QPushButton*>(QStringLiteral("section.tlsTricks"))->click();
    page->findChild<QToolButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(routes, (QStringList{QStringLiteral("logs"), QStringLiteral("about"), QStringLiteral("tlsTricks"),
                                   QStringLiteral("/home")}));
}

TEST_F(SettingsPageTest, AnImportRunsOnlyAfterTheConfirmationAndResetRestoresTheDefaults) {
    // The text stays on the clipboard for both rounds, so a level still at warn after the cancel
    // means the import did not run, not that there was nothing to import.
    clipboard->content = QStringLiteral(R"({"log-level": "debug"})");
    action("import.clipboard")->trigger();
    auto* asked = confirmation();
    ASSERT_NE(asked, nullptr);
    asked->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return layer->panels().empty(); }));
    // Gives an import that started despite the cancel the chance to land before the level is read.
    test::drainEvents();
    EXPECT_EQ(container->read(Options::logLevel), LogLevel::warn);

    action("import.clipboard")->trigger();
    asked = confirmation();
    ASSERT_NE(asked, nullptr);
    asked->findChild<QPushButton*>(QStringLiteral("positive"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Options::logLevel) == LogLevel::debug; }));

    action("reset")->trigger();
    // Read with no wait and no dialog answered: the default is back by the time trigger() returns.
    EXPECT_EQ(container->read(Options::logLevel), LogLevel::warn);
}

TEST_F(SettingsPageTest, SectionTitlesStandAtTheStartSideOfARightToLeftPage) {
    // English titles ("DNS", "General") in a right-to-left page stand on the right, as the
    // right-to-left titles of Arabic and Persian do.
    window.setLayoutDirection(Qt::RightToLeft);
    const auto titles = page->findChildren<QLabel*>(QStringLiteral("tileTitle"));
    ASSERT_FALSE(titles.isEmpty());
    for (QLabel* title : titles) {
        // Hidden titles may never have been laid out, so their ink says nothing about alignment.
        if (!title->isVisibleTo(page)) continue;
        SCOPED_TRACE(title->text().toStdString());
        const QRect ink = test::inkBounds(test::inkImage(*title));
        ASSERT_FALSE(ink.isEmpty());
        // QRect::right() is the last column inside the rectangle, so in a title 120 wide flush ink
        // ends at 119 and 117 still passes. That allows two empty columns, the same as `left() <=
        // 2` below.
        EXPECT_GE(ink.right(), title->width() - 3);
    }
    window.setLayoutDirection(Qt::LeftToRight);
    for (QLabel* title : titles) {
        if (title->isVisibleTo(page)) {
            EXPECT_LE(test::inkBounds(test::inkImage(*title)).left(), 2);
        }
    }
}

TEST_F(SettingsPageTest, TheMenuNamesItsEntriesInOrder) {
    QStringList titles;
    // Flattens the menu into one list: submenu entries follow their parent with two spaces in
    // front, and separators become "--", since they have no text to compare.
    for (QAction* a : page->optionsMenu()->actions()) {
        if (a->isSeparator()) {
            titles << QStringLiteral("--");
            continue;
        }
        titles << a->text();
        if (a->menu())
            for (QAction* sub : a->menu()->actions()) titles << QStringLiteral("  ") + (sub->isSeparator() ? QStringLiteral("--") : sub->text());
    }
    EXPECT_EQ(titles, (QStringList{
                          QStringLiteral("Import"), QStringLiteral("  Import options from clipboard"),
                          QStringLiteral("  Import options from file"), QStringLiteral("Export"),
                          QStringLiteral("  Copy anonymous options to clipboard"), QStringLiteral("  Export anonymous options to file"),
                          QStringLiteral("  --"), QStringLiteral("  Copy all options to clipboard"),
                          QStringLiteral("  Export all options to file"), QStringLiteral("--"), QStringLiteral("Reset options")}));
}

}  // namespace
}  // namespace zarvo
