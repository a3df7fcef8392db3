// The proxies page offscreen over the stand-in core: "Service is not running", the grid and its
// columns, a tap that selects, a long press that opens the details, a delay update that repaints
// only the tiles that changed, and the sort menu.

#include "core/localization/translations_provider.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/proxy_test_env.h"
#include "features/proxy/widget/proxy_tile.h"
#include "ui/theme/theme.h"
#include "utils/detached_task.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace zarvo::test {
namespace {

class ProxiesPageTest : public ProxyStackTest {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(false);
        ProxyStackTest::SetUp();
        setDetachedErrorHandler([this](std::exception_ptr e) { detachedErrors << state::exceptionText(e); });
        ASSERT_TRUE(waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
        page = std::make_unique<ProxiesOverviewPage>(*container, [this](const tcore::OutboundInfo& info) { shownInfo.push_back(info.tag()); },
                                                     [] {});
        page->resize(900, 600);
        page->show();
    }
    void TearDown() override {
        page.reset();
        setDetachedErrorHandler({});
        ProxyStackTest::TearDown();
        ui::Animations::setEnabled(true);
    }

    ProxyGridModel* model() { return page->model(); }
    int positionOf(const char* tag) {
        for (int i = 0; i < model()->count(); ++i)
            if (model()->tileAt(i)->tag == tag) return i;
        return -1;
    }
    std::optional<ProxyTileData> tile(const char* tag) { return model()->tileAt(positionOf(tag)); }
    void connectTwo() {
        ASSERT_TRUE(startCore(twoProxies(1, 2)));
        setRunning(true);
        ASSERT_TRUE(waitUntil([&] { return page->shown() == u"grid" && model()->count() >= 3; }));
    }

    std::unique_ptr<ProxiesOverviewPage> page;
    std::vector<std::string> shownInfo;
    QStringList detachedErrors;
};

TEST_F(ProxiesPageTest, DisconnectedItSaysServiceIsNotRunningAndTheTestButtonDoesNothing) {
    EXPECT_EQ(page->shown(), QStringLiteral("error"));
    EXPECT_EQ(page->messageText(), QStringLiteral("Service is not running"));
    EXPECT_EQ(page->testButton()->toolTip(), QStringLiteral("Test delay"));
    QTest::mouseClick(page->testButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(haptics->light, 0);
    EXPECT_TRUE(detachedErrors.isEmpty());
}

TEST_F(ProxiesPageTest, TheGridFollowsTheWidthAndATapSelectsALongPressOpensTheDetails) {
    connectTwo();
    for (const auto& [width, columns] : {std::pair{536, 2}, {535, 1}, {1100, 4}}) {
        page->resize(width + 16, 600);  // the grid's side margins
        drainEvents();
        EXPECT_EQ(model()->columns(), columns) << width;
    }
    EXPECT_EQ(page->grid()->rowHeight(0), ProxyTileDelegate::kTileHeight);
    // The last row is the space that keeps the floating button off the last tiles.
    EXPECT_EQ(page->grid()->rowHeight(model()->rowCount() - 1), ProxiesOverviewPage::kBottomSpace);

    const int paris = positionOf("Paris");
    ASSERT_GE(paris, 0);
    const QRect cell = page->grid()->visualRect(model()->indexOf(paris));
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(waitUntil([&] { return tile("Paris") && tile("Paris")->selected; }));
    EXPECT_EQ(haptics->light, 1);

    const int frankfurt = positionOf("Frankfurt");
    QTest::mousePress(page->grid()->viewport(), Qt::LeftButton, {}, page->grid()->visualRect(model()->indexOf(frankfurt)).center());
    QTest::qWait(ProxiesOverviewPage::kLongPressMs + 100);
    QTest::mouseRelease(page->grid()->viewport(), Qt::LeftButton, {}, page->grid()->visualRect(model()->indexOf(frankfurt)).center());
    EXPECT_EQ(shownInfo, std::vector<std::string>{"Frankfurt"});
    drainEvents();
    EXPECT_TRUE(tile("Paris")->selected);  // the long press did not select
    EXPECT_TRUE(detachedErrors.isEmpty()) << detachedErrors.join(u'\n').toStdString();
}

TEST_F(ProxiesPageTest, ADelayUpdateRepaintsOnlyTheTilesThatChanged) {
    container->notifier(proxiesSortNotifierProvider)->update(ProxiesSort::unsorted);
    connectTwo();
    drainEvents();
    // A first test measures every outbound; the second measures the same values but Paris's.
    control({{"cmd", "scriptDelays"}, {"delays", {{"Paris", 30}}}});
    QTest::mouseClick(page->testButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tile("Paris") && tile("Paris")->delay == 30; }));
    drainEvents();
    nlohmann::json same = nlohmann::json::object();
    for (int i = 0; i < model()->count(); ++i)
        if (!model()->tileAt(i)->isGroup) same[model()->tileAt(i)->tag] = model()->tileAt(i)->delay;
    same["Paris"] = 31;
    control({{"cmd", "scriptDelays"}, {"delays", same}});
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    QTest::mouseClick(page->testButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tile("Paris") && tile("Paris")->delay == 31; }));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changes.count(), 1);
    for (const auto& change : changes) {
        const auto from = change[0].value<QModelIndex>(), to = change[1].value<QModelIndex>();
        EXPECT_EQ(from.row(), to.row());
        // Only the measured outbound (and a member group that follows it) changed.
        for (int p = model()->positionOf(from); p <= model()->positionOf(to); ++p)
            EXPECT_TRUE(model()->tileAt(p)->tag == "Paris" || model()->tileAt(p)->isGroup) << model()->tileAt(p)->tag;
    }
}

TEST_F(ProxiesPageTest, TheSortMenuMarksTheCurrentOrderAndChangesIt) {
    connectTwo();
    QMenu* menu = page->sortMenu();
    QStringList labels;
    for (QAction* action : menu->actions()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Default"), QStringLiteral("Alphabetically"), QStringLiteral("By delay"),
                                   QStringLiteral("By usage")}));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("sort.delay"))->isChecked());
    menu->findChild<QAction*>(QStringLiteral("sort.name"))->trigger();
    EXPECT_EQ(container->read(proxiesSortNotifierProvider), ProxiesSort::name);
    ASSERT_TRUE(waitUntil([&] { return page->shown() == u"grid" && model()->count() >= 3; }));
    EXPECT_EQ(model()->tileAt(0)->tag, "auto");
    EXPECT_EQ(model()->tileAt(1)->tag, "Frankfurt");
    EXPECT_TRUE(page->sortMenu()->findChild<QAction*>(QStringLiteral("sort.name"))->isChecked());
}

}  // namespace
}  // namespace zarvo::test
