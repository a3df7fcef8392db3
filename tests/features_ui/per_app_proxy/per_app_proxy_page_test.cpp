// The per-app page and the automatic-selection sheet over a fake source of installed applications,
// a real database and a loopback server of published lists.

#include "features/per_app_proxy/overview/per_app_proxy_page.h"
#include "features/per_app_proxy/per_app_test_env.h"
#include "features/per_app_proxy/widget/app_list_model.h"
#include "features/per_app_proxy/widget/app_list_view.h"
#include "features/per_app_proxy/widget/auto_apps_selection_modal.h"
#include "ui/sliver_error_body_placeholder.h"
#include "ui/theme/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zarvo {
namespace {

using test::FakeInstalledApps;

// The list that the sheet and the dao work on. It is a different type from PerAppProxyMode, the
// preference, which has an include value too but also off.
constexpr auto In = AppProxyMode::include;

// Fixture for the page and the sheet. Stored choices are written and compared as
// "list:package=number", and the tests below pin what the numbers do: 1 shows a full tick, 4 a
// partial one, 5 is what a tap makes of 4, and 6 shows as refused.
class PerAppProxyPageTest : public test::PerAppTest {
protected:
    // The base class sets up first, since the rest works on what it provides. Of the six
    // applications, index 5, org.foxtrot, is the system one that the hiding test relies on.
    void SetUp() override {
        PerAppTest::SetUp();
        ui::Animations::setEnabled(false);
        apps->apps = FakeInstalledApps::named({"org.alpha", "org.bravo", "org.charlie", "org.delta", "org.echo", "org.foxtrot"});
        apps->apps[5].isSystemApp = true;
        setPref(Preferences::perAppProxyMode, PerAppProxyMode::include);
    }
    // Both widgets were built on the container, so they are destroyed, and the events still queued
    // are run, before the base class takes its own part down.
    void TearDown() override {
        page.reset();
        sheet.reset();
        test::drainEvents();
        PerAppTest::TearDown();
    }

    // Opens the page with callbacks that only record: back adds to closed, and a request for the
    // sheet stores its mode in sheetsAsked. Seeds and preferences that should shape the first
    // order are set before this call, which returns once the list is visible or the wait has run
    // out.
    PerAppProxyPage* open() {
        PerAppProxyPage::Navigation nav;
        nav.back = [this] { ++closed; };
        nav.showAutoAppsSelection = [this](AppProxyMode mode) { sheetsAsked.push_back(mode); };
        page = std::make_unique<PerAppProxyPage>(*container, std::move(nav));
        page->resize(480, 720);
        page->show();
        test::waitUntil([&] { return page->listView()->isVisible(); });
        return page.get();
    }
    // Names in the model's present order, so comparing the result checks sorting and filtering at
    // once.
    QStringList listed() {
        QStringList out;
        for (const auto& app : page->listModel()->apps()) out << app.name;
        return out;
    }
    // An unknown name gives -1, which is none of the three check states, so a missing tile cannot
    // pass for an unticked one.
    Qt::CheckState tickOf(const QString& name) {
        const auto& all = page->listModel()->apps();
        for (int i = 0; i < int(all.size()); ++i)
            if (all[std::size_t(i)].name == name)
                return Qt::CheckState(page->listModel()->index(i).data(Qt::CheckStateRole).toInt());
        return Qt::CheckState(-1);
    }
    // Clicks the middle of the tile. The click goes to the viewport because visualRect is in its
    // coordinates. FAIL leaves only this helper, so the calling test carries on after the failure
    // is recorded.
    void tap(const QString& name) {
        const auto& all = page->listModel()->apps();
        for (int i = 0; i < int(all.size()); ++i)
            if (all[std::size_t(i)].name == name) {
                const QRect at = page->listView()->visualRect(page->listModel()->index(i));
                QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, at.center());
                return;
            }
        FAIL() << "no tile " << name.toStdString();
    }
    // Finds a menu entry by object name, so a test can trigger it without opening the menu.
    QAction* action(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<PerAppProxyPage> page;
    std::unique_ptr<AutoAppsSelectionModal> sheet;
    int closed = 0;
    std::vector<AppProxyMode> sheetsAsked;
};

TEST_F(PerAppProxyPageTest, TilesSortByPriorityAndATapChangesTheTickInPlace) {
    // One application for each number, plus alpha in the other list only. The expected order is 1,
    // 4, 6, 2 and then those without an include row, by name: charlie, bravo, delta, echo, alpha,
    // foxtrot.
    seed({"include:org.bravo=4", "include:org.charlie=1", "include:org.delta=6", "include:org.echo=2", "exclude:org.alpha=1"});
    open();
    EXPECT_EQ(listed(), (QStringList{"charlie", "bravo", "delta", "echo", "alpha", "foxtrot"}));
    EXPECT_EQ(tickOf("charlie"), Qt::Checked);
    EXPECT_EQ(tickOf("bravo"), Qt::PartiallyChecked);
    EXPECT_EQ(tickOf("delta"), Qt::Unchecked);
    EXPECT_EQ(tickOf("alpha"), Qt::Unchecked) << "the other list's rows do not show";
    EXPECT_TRUE(page->listModel()->index(2).data(AppListModel::RefusedRole).toBool());

    tap(QStringLiteral("alpha"));
    // The tick does not change within the click itself, so each tap is followed by a wait.
    ASSERT_TRUE(test::waitUntil([&] { return tickOf("alpha") == Qt::Checked; }));
    tap(QStringLiteral("bravo"));
    ASSERT_TRUE(test::waitUntil([&] { return tickOf("bravo") == Qt::Checked; }));
    // Alpha now has an include row of its own, which would lift it above the unticked tiles if the
    // list were sorted again; it stays fifth.
    EXPECT_EQ(listed(), (QStringList{"charlie", "bravo", "delta", "echo", "alpha", "foxtrot"})) << "a tap never moves a tile";
    EXPECT_TRUE(rows().contains(QStringLiteral("include:org.alpha=1")));
    // A tap on a partly ticked tile keeps the automatic mark and adds the user's own, so 4 becomes
    // 5.
    EXPECT_TRUE(rows().contains(QStringLiteral("include:org.bravo=5")));
}

TEST_F(PerAppProxyPageTest, BulkChangesSortAgainAndHiddenSystemAppsLeaveTheList) {
    open();
    EXPECT_EQ(listed().first(), QStringLiteral("alpha"));
    // The change goes straight to the database, past the page. It has to reach the list from there
    // and, unlike a tap, moves the tiles: echo and foxtrot go from the last two places to the
    // first two.
    ASSERT_TRUE(run(dao()->applyAutoSelection({QStringLiteral("org.echo"), QStringLiteral("org.foxtrot")}, In)).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return listed().first() == QStringLiteral("echo"); }));
    EXPECT_EQ(listed(), (QStringList{"echo", "foxtrot", "alpha", "bravo", "charlie", "delta"}));
    page->findChild<QPushButton*>(QStringLiteral("hideSysApps"))->click();
    // Foxtrot leaves although it has just been selected, so hiding goes by the system flag and not
    // by the tick.
    EXPECT_EQ(listed(), (QStringList{"echo", "alpha", "bravo", "charlie", "delta"}));
}

TEST_F(PerAppProxyPageTest, SearchFiltersByNameAndABlankSearchKeepsTheOrder) {
    // One row puts delta first, which makes the sorted order differ from the source's order and
    // lets the checks below tell them apart.
    seed({"include:org.delta=1"});
    open();
    page->findChild<QToolButton*>(QStringLiteral("search"))->click();
    EXPECT_TRUE(page->isSearching());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("lowerBar"))->isVisible());
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
    QTest::keyClicks(field, QStringLiteral("   "));
    // Three blanks count as no search: all six stay, with delta still in front.
    EXPECT_EQ(listed(), (QStringList{"delta", "alpha", "bravo", "charlie", "echo", "foxtrot"}));
    // Upper case on purpose, since matching ignores case: "ha" is in alpha and in charlie, and in
    // none of the others.
    field->setText(QStringLiteral("HA"));
    EXPECT_EQ(listed(), (QStringList{"alpha", "charlie"})) << "filtered, in the source's order";
    page->findChild<QToolButton*>(QStringLiteral("closeSearch"))->click();
    EXPECT_FALSE(page->isSearching());
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(PerAppProxyPageTest, ChoosingAModeClearsTheAutomaticTicksAndOffClosesThePage) {
    // One row of each kind: automatic only, automatic and chosen by the user, chosen only.
    seed({"include:org.alpha=4", "include:org.bravo=5", "include:org.charlie=1"});
    setPref(Preferences::autoAppsSelectionRegion, std::optional<Region>(Region::ru));
    // A last update of just now, together with a region, describes an automatic selection that is
    // on and fresh.
    setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(QDateTime::currentDateTime()));
    open();
    // Include is already the mode, yet choosing it still ends the automatic selection.
    action(page->modeMenu(), "mode.include")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(Preferences::autoAppsSelectionRegion).has_value(); }));
    // The 4 row is gone, 5 has lost its automatic part and become 1, and the plain 1 is untouched.
    // The rows are compared as soon as the region is gone, without a wait of their own.
    EXPECT_EQ(rows(), (QStringList{"include:org.bravo=1", "include:org.charlie=1"}));
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::include);
    EXPECT_EQ(closed, 0);

    action(page->modeMenu(), "mode.off")->trigger();
    // Closing and the stored mode get separate waits, so the test does not depend on which comes
    // first.
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Preferences::perAppProxyMode) == PerAppProxyMode::off; }));
    EXPECT_EQ(rows(), (QStringList{"include:org.bravo=1", "include:org.charlie=1"})) << "the user's choices remain";
}

TEST_F(PerAppProxyPageTest, TheRegionOtherHasNoSharingAndNoAutomaticSelection) {
    setPref(ConfigOptions::region, Region::ir);
    open();
    auto* fab = page->findChild<QPushButton*>(QStringLiteral("autoSelectionButton"));
    // The menu is not opened here, so the signal it would send is emitted by hand; the share
    // entry's visibility is read after it.
    emit page->optionsMenu()->aboutToShow();
    EXPECT_TRUE(action(page->optionsMenu(), "share")->isVisible());
    EXPECT_TRUE(fab->isVisible());
    fab->click();
    EXPECT_EQ(sheetsAsked, std::vector<AppProxyMode>{In});

    setPref(ConfigOptions::region, Region::other);
    emit page->optionsMenu()->aboutToShow();
    EXPECT_FALSE(action(page->optionsMenu(), "share")->isVisible());
    // The same button pointer is checked before and after the change of region: it is hidden, not
    // replaced.
    EXPECT_FALSE(fab->isVisible());
}

TEST_F(PerAppProxyPageTest, TheMenuButtonGivesWayToProgressWhileASharingRuns) {
    setPref(ConfigOptions::region, Region::ru);
    // The last field makes the server hold its answer until release is set, which keeps the
    // sharing running long enough to be seen.
    server.serve("/lists/proxy_ru", test::SubscriptionServer::Route{200, {}, "org.x\n", true});
    open();
    auto* slot = page->findChild<QToolButton*>(QStringLiteral("more"))->parentWidget();
    // The menu button sits on a page of a stacked widget. Index 0 is the resting state and index 1
    // the progress.
    auto* stack = qobject_cast<QStackedWidget*>(slot);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentIndex(), 0);
    action(page->optionsMenu(), "share")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return stack->currentIndex() == 1; }));
    // Lets the held answer go; the stack must then return to the button.
    server.raw().release = true;
    ASSERT_TRUE(test::waitUntil([&] { return stack->currentIndex() == 0; }, std::chrono::seconds(20)));
}

// ---- the automatic-selection sheet -----------------------------------------------------------------

TEST_F(PerAppProxyPageTest, TheSheetAppliesTheListOnceWhenOffAndStoresTheInterval) {
    // No automatic region is stored, so the selection counts as off, and showing the sheet is what
    // turns it on. For the region ru and the include list it fetches proxy_ru.
    setPref(ConfigOptions::region, Region::ru);
    publish("proxy_ru", "org.alpha\norg.bravo\n");
    seed({"include:org.charlie=1"});
    sheet = std::make_unique<AutoAppsSelectionModal>(*container, In);
    sheet->resize(456, 400);
    sheet->show();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(Preferences::autoAppsSelectionRegion).has_value(); }));
    // Runs whatever is still queued, so that a second request would be counted by the next check.
    test::drainEvents();
    EXPECT_EQ(server.hits("/lists/proxy_ru"), 1u);
    // The two listed applications get 4, while charlie, which is not in the list, keeps the user's
    // 1.
    EXPECT_EQ(rows(), (QStringList{"include:org.alpha=4", "include:org.bravo=4", "include:org.charlie=1"}));
    EXPECT_TRUE(sheet->findChild<QCheckBox*>(QStringLiteral("autoSelectionSwitch"))->isChecked());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("autoSelectionSection"))->isVisible());

    auto* slider = sheet->findChild<QSlider*>(QStringLiteral("intervalSlider"));
    slider->setValue(1);
    // Slider position 1 stores 1 + 6/7, about 1.857, without rounding; only the label rounds, to
    // "2 days".
    EXPECT_DOUBLE_EQ(container->read(Preferences::autoAppsSelectionUpdateInterval), 1.0 + 6.0 / 7.0);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("intervalValue"))->text(), QStringLiteral("2 days"));
    // Showing the sheet a second time must not fetch again, so the count stays at 1.
    sheet->hide();
    sheet->show();
    test::drainEvents();
    EXPECT_EQ(server.hits("/lists/proxy_ru"), 1u) << "once";
}

TEST_F(PerAppProxyPageTest, SwitchingOffClearsTheAutomaticTicksAndClosesTheSheet) {
    // Alpha is ticked by the automatic selection alone and bravo by the user as well, so switching
    // off must remove the first and keep the second as 1.
    seed({"include:org.alpha=4", "include:org.bravo=5"});
    setPref(Preferences::autoAppsSelectionRegion, std::optional<Region>(Region::ru));
    setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(QDateTime::currentDateTime()));
    sheet = std::make_unique<AutoAppsSelectionModal>(*container, In);
    int closing = 0;
    // Counts the sheet's requests to be closed. Nothing in the test acts on them, so the sheet
    // itself stays alive for the checks that follow.
    QObject::connect(sheet.get(), &ui::OverlayPanel::closeRequested, sheet.get(), [&closing] { ++closing; });
    sheet->show();
    test::drainEvents();
    EXPECT_EQ(server.hits("/lists/proxy_ru"), 0u) << "on and fresh: nothing fetched";
    sheet->findChild<QCheckBox*>(QStringLiteral("autoSelectionSwitch"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return closing == 1; }));
    EXPECT_EQ(rows(), QStringList{"include:org.bravo=1"});
    EXPECT_FALSE(container->read(Preferences::autoAppsSelectionRegion).has_value());
}

TEST_F(PerAppProxyPageTest, AListThatCannotBeMadeShowsTheErrorBody) {
    apps->fail = true;
    // Built by hand instead of through open(), which waits for the list to become visible, and
    // here it must not.
    PerAppProxyPage::Navigation nav;
    page = std::make_unique<PerAppProxyPage>(*container, std::move(nav));
    page->resize(480, 720);
    page->show();
    SliverErrorBodyPlaceholder* error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Searched for again on each poll, because the placeholder may not exist until the failure
        // has arrived.
        error = page->findChild<SliverErrorBodyPlaceholder*>();
        return error && error->isVisible();
    }));
    EXPECT_TRUE(error->message().contains(QStringLiteral("the application list is unavailable"))) << error->message().toStdString();
    EXPECT_FALSE(page->listView()->isVisible());
}

}  // namespace
}  // namespace zarvo
