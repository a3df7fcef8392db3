// The routing page over the real rule store, sheets and dialogs: the empty text and the menu,
// reordering by drag and by keys, switching and deleting a rule, the predefined rules, the link
// import after the first frame, the general section's tab and the region's resolver reset.

#include "features/common/widget/ip_country_flag.h"
#include "features/route_rules/overview/routing_options_page.h"
#include "features/route_rules/widget/rule_list_view.h"

#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/route_rules/data/rule_exchange.h"
#include "features/settings/widget/routing_sheets.h"
#include "routing_view_env.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "utils/detached_task.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

namespace zarvo {
namespace {

// Drives the routing page with mouse, keys, sheets and dialogs, and after each step compares the
// rule store and the page. In the tests list() and names() read the store, names() as
// "order:name", while page->list() is the view. The page's navigation is replaced by callbacks:
// opened routes are recorded as text, and the predefined rules open in the real sheet through this
// coroutine. It takes the notifier by value, so its frame keeps the notifier alive until the sheet
// closes.
QCoro::Task<> openSheet(std::shared_ptr<BottomSheetsNotifier> sheets) {
    auto shown = sheets->showPredefinedRules();
    co_await shown;
}

// The helpers reach menus by object name and tiles by the delegate's own geometry, so the tests
// depend on neither labels nor fixed pixels.
class RoutingOptionsPageTest : public test::RoutingViewTest {
protected:
    // Each call makes another page over the same container and leaves earlier ones open, so a test
    // can compare two pages. The payload is that of an import link.
    RoutingOptionsPage* open(std::optional<QString> payload = std::nullopt) {
        RoutingOptionsPage::Navigation nav;
        nav.goNamed = [this](const QString& name, const QHash<QString, QString>& params) {
            // A tap on the rule with order 1 is recorded as "rule/1", the button for a new rule as
            // "rule/new".
            routes << name + QLatin1Char('/') + params.value(QStringLiteral("orderId"));
        };
        // The callback returns nothing, so the coroutine is started detached and the test goes on
        // while the sheet is open.
        nav.showPredefinedRules = [this] { startDetached(openSheet(container().read(bottomSheetsNotifierProvider))); };
        return show(new RoutingOptionsPage(container(), std::move(payload), nav));
    }
    static QStringList menuNames(QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) out << action->objectName();
        return out;
    }
    // Returns null when the menu has no such entry.
    static QAction* action(QMenu* menu, const QString& name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    }
    // The centre of a tile's part, in the list's viewport.
    static QPoint partOf(RoutingOptionsPage* page, int row, QRect RuleTileDelegate::Parts::*part) {
        // The part is given as a pointer to a member of Parts, so one helper serves the handle,
        // the switch, the arrows and the text. The rectangle is taken anew for each call, since
        // tiles move as the list changes.
        const QRect tile = page->list()->visualRect(page->model()->index(row));
        return (RuleTileDelegate::partsOf(tile, page->list()->layoutDirection()).*part).center();
    }
    void addPredefined(RoutingOptionsPage* page, int entry) {
        page->fab()->toggle();
        // Button 1 of the open menu leads to the predefined rules.
        page->fab()->itemButton(1)->click();
        auto* sheet = waitTop<PredefinedRulesModal>();
        ASSERT_NE(sheet, nullptr);
        sheet->entries().at(entry)->click();
        // The sheet has to be gone before the helper returns; otherwise the next call could find
        // this one on top and click in it.
        ASSERT_TRUE(test::waitUntil([&] { return at.layer->top() == nullptr; }));
    }

    // Collected over the whole test, in the order of opening, also across several pages.
    QStringList routes;
};

TEST_F(RoutingOptionsPageTest, WithoutRulesTheEmptyTextAndOnlyTheImportsThenTheListAndAllFive) {
    auto* page = open();
    EXPECT_TRUE(page->emptyText()->isVisible());
    EXPECT_TRUE(page->emptyText()->text().startsWith(QStringLiteral("No rules added yet")));
    // The exports and the reset are left out while there is nothing to export or reset.
    EXPECT_EQ(menuNames(page->menu()), (QStringList{QStringLiteral("importClipboard"), QStringLiteral("importFile")}));

    addRules(1);
    // There is no waiting here: the page follows the store within the same call.
    EXPECT_FALSE(page->emptyText()->isVisible());
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_EQ(menuNames(page->menu()),
              (QStringList{QStringLiteral("importClipboard"), QStringLiteral("importFile"), QStringLiteral("exportClipboard"),
                           QStringLiteral("exportFile"), QStringLiteral("resetRules")}));

    // Reset empties the list at once, without a question.
    action(page->menu(), QStringLiteral("resetRules"))->trigger();
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(page->emptyText()->isVisible());
    EXPECT_EQ(at.layer->top(), nullptr);
}

TEST_F(RoutingOptionsPageTest, DraggingByTheHandleAndCtrlArrowsReorderAndRenumber) {
    addRules(4);
    // The general section hidden: the tiles have the room.
    container().notifier(Preferences::showRouteGeneralOptions)->update(false);
    auto* page = open();
    QWidget* viewport = page->list()->viewport();
    // The first rule's handle dragged below the third rule.
    const QPoint from = partOf(page, 0, &RuleTileDelegate::Parts::handle);
    // Taken before the press, while the tiles are still in their places.
    const QRect third = page->list()->visualRect(page->model()->index(2));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(0, 20));
    QTest::mouseMove(viewport, QPoint(from.x(), third.bottom() - 4));
    // The pointer is 4 pixels above the third tile's bottom edge, so the line falls behind that
    // tile. It counts gaps in the list as it was, with r0 still in it: gap 3 lies between rows 2
    // and 3, and once r0 has left row 0 it lands in row 2.
    EXPECT_EQ(page->list()->dropLine(), 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(from.x(), third.bottom() - 4));
    // The number before the name is the order stored in the rule; a move writes all of them anew
    // from 0.
    EXPECT_EQ(names(), (QStringList{"0:r1", "1:r2", "2:r0", "3:r3"}));
    EXPECT_TRUE(routes.isEmpty()) << "a drag does not open the rule";

    // Keys: the current rule moves with Ctrl+Up and Ctrl+Down.
    page->list()->setCurrentIndex(page->model()->index(3));
    QTest::keyClick(page->list(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"0:r1", "1:r2", "2:r3", "3:r0"}));
    // The current index goes along with the moved rule, so pressing the keys again would move the
    // same rule further.
    EXPECT_EQ(page->list()->currentIndex().row(), 2);
    page->list()->setCurrentIndex(page->model()->index(0));
    // Row 0 is r1 at this point; it changes places with r2.
    QTest::keyClick(page->list(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"0:r2", "1:r1", "2:r3", "3:r0"}));

    // A tap on a tile opens its rule.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, partOf(page, 1, &RuleTileDelegate::Parts::subtitle));
    EXPECT_EQ(routes, QStringList{QStringLiteral("rule/1")});
}

TEST_F(RoutingOptionsPageTest, TheSwitchWritesAtOnceAndDeletingAsksFirst) {
    addRules(3);
    auto* page = open();
    QWidget* viewport = page->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, partOf(page, 1, &RuleTileDelegate::Parts::toggle));
    // Read straight after the click, as the switch asks nothing and writes at once.
    ASSERT_FALSE(list()[1].enabled());
    EXPECT_EQ(names(), (QStringList{"0:r0", "1:r1", "2:r2"})) << "the rule keeps its place";

    // The context menu's one entry; cancelled, the rule stays.
    QMenu* menu = page->list()->contextMenuAt(partOf(page, 1, &RuleTileDelegate::Parts::subtitle));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Delete rule"));
    menu->actions()[0]->trigger();
    // Triggering the action from code does not close the menu, so it is closed by hand before the
    // dialog is answered.
    menu->close();
    auto* dialog = waitTop<ui::ConfirmationDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("confirmationMessage"))->text(),
              QStringLiteral("Are you sure you want to delete the \"r1\" rule?"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("positive"))->text(), QStringLiteral("Delete"));
    ASSERT_TRUE(answer(false));
    // Whatever the cancelled dialog left queued runs first, so that a late deletion would show in
    // the count.
    test::drainEvents();
    EXPECT_EQ(list().size(), 3u);

    // A long press asks too; confirmed, the rule goes and the rest are numbered again.
    const QPoint body = partOf(page, 0, &RuleTileDelegate::Parts::subtitle);
    QTest::mousePress(viewport, Qt::LeftButton, {}, body);
    // The button stays down while the dialog is answered; the release comes after it and must not
    // count as a tap on the tile.
    ASSERT_TRUE(answer(true));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, body);
    ASSERT_TRUE(test::waitUntil([&] { return list().size() == 2; }));
    // r0 is gone, and the orders 1 and 2 have become 0 and 1.
    EXPECT_EQ(names(), (QStringList{"0:r1", "1:r2"}));
    EXPECT_TRUE(routes.isEmpty()) << "the long press does not open the rule";
}

TEST_F(RoutingOptionsPageTest, ARuleImportedWithAnOrderAboveTheSignedRangeIsSwitchedOpenedAndDeleted) {
    config::Rule big;
    // Above 2147483647, the largest signed 32-bit number, but within the unsigned range. Passed
    // through an int on the way, it would turn into -1294967296 and match no rule.
    big.set_list_order(3000000000u);
    big.set_enabled(true);
    big.set_name("big");
    ASSERT_TRUE(rules()->importRules(rule_exchange::payloadOf({big})).has_value());
    // The import keeps the order as it came and does not renumber it to 0.
    ASSERT_EQ(names(), QStringList{QStringLiteral("3000000000:big")});
    auto* page = open();
    QWidget* viewport = page->list()->viewport();
    // Switching, opening and deleting each hand the order on in their own way, so all three are
    // tried.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, partOf(page, 0, &RuleTileDelegate::Parts::toggle));
    ASSERT_FALSE(list()[0].enabled());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, partOf(page, 0, &RuleTileDelegate::Parts::subtitle));
    EXPECT_EQ(routes, QStringList{QStringLiteral("rule/3000000000")});

    QMenu* menu = page->list()->contextMenuAt(partOf(page, 0, &RuleTileDelegate::Parts::subtitle));
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    menu->close();
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(test::waitUntil([&] { return list().empty(); }));
}

TEST_F(RoutingOptionsPageTest, AStripScrolledByItsArrowGoesBackToItsStartWhenTheListChanges) {
    // So many fields are filled that their chips do not fit in a page 420 wide; without the
    // overflow there would be no arrow to click.
    config::Rule wide;
    wide.set_name("many fields");
    for (int i = 0; i < 12; ++i) wide.add_domain(QStringLiteral("host-%1.example.com").arg(i).toStdString());
    for (const char* s : {".ir", ".cn"}) wide.add_domain_suffix(s);
    wide.add_rule_set("https://example.com/a.srs");
    wide.add_port_range("443");
    wide.add_source_port_range("1:1024");
    wide.add_ip_cidr("10.0.0.0/8");
    wide.add_source_ip_cidr("192.168.0.0/16");
    wide.add_domain_keyword("ads");
    wide.add_domain_regex("^x");
    wide.set_network(config::udp);
    ASSERT_TRUE(rules()->addRule(wide).has_value());
    // The wide rule is row 0. This second rule is there to be changed later, so that the list
    // changes without a change to the scrolled rule itself.
    addRules(1);
    at.window.resize(420, 760);
    auto* page = open();
    page->resize(420, 760);
    test::drainEvents();
    RuleListView* view = page->list();
    // Where the arrow would stand, a click at the start of the strip belongs to the tile.
    EXPECT_EQ(view->partAt(partOf(page, 0, &RuleTileDelegate::Parts::back)), RuleListView::Part::body) << "no arrow back at the start";
    ASSERT_EQ(view->partAt(partOf(page, 0, &RuleTileDelegate::Parts::forward)), RuleListView::Part::forward);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, partOf(page, 0, &RuleTileDelegate::Parts::forward));
    // One click moves the strip by one step.
    EXPECT_EQ(view->tileDelegate()->offsetOf(0), SettingDetailChips::kStep);
    EXPECT_EQ(view->partAt(partOf(page, 0, &RuleTileDelegate::Parts::back)), RuleListView::Part::back);
    EXPECT_TRUE(routes.isEmpty()) << "the arrow does not open the rule";
    // Another rule switched off: every strip starts again at its start.
    ASSERT_TRUE(rules()->updateEnabled(false, 1).has_value());
    EXPECT_EQ(view->tileDelegate()->offsetOf(0), 0);
}

TEST_F(RoutingOptionsPageTest, PredefinedRulesAreAppendedWithConsecutiveOrders) {
    addRules(1);
    auto* page = open();
    addPredefined(page, 1);
    addPredefined(page, 1);
    addPredefined(page, 0);
    // Entry 1 is "Bypass LAN" and entry 0 "Block ads". The same entry taken twice gives two rules;
    // nothing is merged or refused.
    EXPECT_EQ(names(), (QStringList{"0:r0", "1:Bypass LAN", "2:Bypass LAN", "3:Block ads"}));
    const config::Rule lan = list()[1];
    EXPECT_TRUE(lan.enabled());
    EXPECT_EQ(lan.outbound(), config::direct);
    EXPECT_EQ(lan.rule_set_size(), 2);
    // The field is unset, which is not the same as being set to its default value.
    EXPECT_FALSE(lan.has_network());
    EXPECT_EQ(list()[3].rule_set(0), "geosite-category-ads-all");
    EXPECT_EQ(list()[3].outbound(), config::direct);
}

TEST_F(RoutingOptionsPageTest, TheActionButtonsMenuClosesOnTheScrimAndItsLabelsDoNothing) {
    auto* page = open();
    ExpandableFab* fab = page->fab();
    QTest::mouseClick(fab->mainButton(), Qt::LeftButton);
    EXPECT_TRUE(fab->isOpen());
    // Fully open straight after the click, with no events run in between.
    EXPECT_DOUBLE_EQ(fab->value(), 1.0);
    QLabel* label = fab->itemLabel(0);
    EXPECT_EQ(label->text(), QStringLiteral("Create new rule"));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(fab->isOpen());
    EXPECT_TRUE(routes.isEmpty());
    // The open menu's widget itself takes clicks beside its buttons; this point near its top left
    // corner is on the scrim.
    QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(fab->isOpen());
    EXPECT_TRUE(routes.isEmpty());
    fab->toggle();
    fab->itemButton(0)->click();
    EXPECT_FALSE(fab->isOpen());
    EXPECT_EQ(routes, QStringList{QStringLiteral("rule/new")});
}

TEST_F(RoutingOptionsPageTest, ALinkIsImportedOnceAfterItsConfirmationAndADeclineChangesNothing) {
    addRules(2);
    config::Rule imported;
    imported.set_list_order(0);
    imported.set_enabled(true);
    imported.set_name("from the link");
    const QString payload = rule_exchange::payloadOf({imported});

    // The answers are laid out before the page opens, because the question comes by itself once
    // the page is shown.
    linkDialogs->answers = {false};
    open(payload);
    ASSERT_TRUE(test::waitUntil([&] { return linkDialogs->calls.size() == 1; }));
    // The declined import gets the chance to run on, so that a change made too late would still be
    // seen below.
    test::drainEvents();
    EXPECT_EQ(names(), (QStringList{"0:r0", "1:r1"}));
    EXPECT_TRUE(toasts->successes.isEmpty());

    linkDialogs->answers = {true};
    auto* page = open(payload);
    // An accepted import replaces the list: r0 and r1 are gone, and the imported rule alone
    // remains.
    ASSERT_TRUE(test::waitUntil([&] { return names() == QStringList{QStringLiteral("0:from the link")}; }));
    // One question for each of the two pages, though both were given the same payload.
    EXPECT_EQ(linkDialogs->calls.size(), 2);
    // Later changes and showing the page again ask nothing more.
    addRules(2);
    page->hide();
    page->show();
    test::drainEvents();
    EXPECT_EQ(linkDialogs->calls.size(), 2);
    // The imported rule and the two added after it.
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(RoutingOptionsPageTest, TheTabShowsAndHidesTheGeneralSectionThroughItsPreference) {
    auto* page = open();
    EXPECT_TRUE(page->generalSection()->isVisible());
    page->generalTab()->click();
    EXPECT_FALSE(container().read(Preferences::showRouteGeneralOptions));
    EXPECT_FALSE(page->generalSection()->isVisible());
    // A page opened later starts hidden.
    auto* again = open();
    EXPECT_FALSE(again->generalSection()->isVisible());
    again->generalTab()->click();
    // The tab writes the shared preference and both pages follow it, so a click on the second page
    // opens the section on the first.
    EXPECT_TRUE(page->generalSection()->isVisible());
}

TEST_F(RoutingOptionsPageTest, PickingARegionSetsTheDirectResolverBackToThatRegionsDefault) {
    auto* page = open();
    // A value that is not the default makes the reset visible.
    container().notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("9.9.9.9"));
    auto* tile = page->generalSection()->findChild<QPushButton*>(QStringLiteral("regionTile"));
    ASSERT_NE(tile, nullptr);
    tile->click();
    auto* picker = waitTop<ui::SettingPickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->choices()->choose(1);  // cn
    ASSERT_TRUE(test::waitUntil([&] { return container().read(ConfigOptions::region) == Region::cn; }));
    // Read without further waiting: by the time the region is seen as changed, the resolver has
    // been reset as well.
    EXPECT_EQ(container().read(ConfigOptions::directDnsAddress), defaultDirectDnsAddress(Region::cn));
    EXPECT_TRUE(tile->findChild<QLabel*>(QStringLiteral("tileSubtitle"))->text().contains(QStringLiteral("(cn)")));
    // The region's flag stands at the end of the tile, and follows the region; "Other" has none.
    auto* flag = tile->findChild<IPCountryFlag*>(QStringLiteral("flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->isVisible());
    EXPECT_EQ(flag->countryCode(), QStringLiteral("cn"));
    EXPECT_GT(flag->geometry().left(), tile->width() / 2);
    // The region is changed through its notifier this time, without the picker, to show that the
    // flag follows the preference and not the dialog's result.
    container().notifier(ConfigOptions::region)->update(Region::ir);
    test::drainEvents();
    EXPECT_EQ(flag->countryCode(), QStringLiteral("ir"));
    container().notifier(ConfigOptions::region)->update(Region::other);
    test::drainEvents();
    EXPECT_FALSE(flag->isVisible());
}

}  // namespace
}  // namespace zarvo
