// The proxies page offscreen over the stand-in core: "Service is not running", the grid and its
// columns, a tap that selects, a long press that opens the details, a delay update that repaints
// only the rows that changed, and the sort menu; and the grid's model on its own: updates
// signalled by runs of changed rows, a new order that keeps the current tile and the scroll
// position (with the change worked out beside the sorting, or compared by the model).

#include "core/localization/translations_provider.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/proxy_test_env.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "features/proxy/widget/proxy_tile_delegate.h"
#include "ui/theme/theme.h"
#include "utils/detached_task.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <map>
#include <optional>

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
        // Every row of tiles is a tile high, also one that was the space under the tiles before
        // the grid lost a column; the last row is the space that keeps the floating button off
        // the last tiles.
        const int rows = model()->rowCount();
        for (int row = 0; row + 1 < rows; ++row)
            EXPECT_EQ(page->grid()->rowHeight(row), ProxyTileDelegate::kTileHeight) << width << " row " << row;
        EXPECT_EQ(page->grid()->rowHeight(rows - 1), ProxiesOverviewPage::kBottomSpace) << width;
    }

    const int paris = positionOf("Paris");
    ASSERT_GE(paris, 0);
    const QRect cell = page->grid()->visualRect(model()->indexOf(paris));
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(waitUntil([&] { return tile("Paris") && tile("Paris")->selected; }));
    EXPECT_EQ(haptics->light, 1);

    const int frankfurt = positionOf("Frankfurt");
    QTest::mousePress(page->grid()->viewport(), Qt::LeftButton, {}, page->grid()->visualRect(model()->indexOf(frankfurt)).center());
    scheduler.advance(std::chrono::milliseconds(ProxiesOverviewPage::kLongPressMs));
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
    // Only the row of the measured outbound.
    for (const auto& change : changes) {
        const auto from = change[0].value<QModelIndex>(), to = change[1].value<QModelIndex>();
        EXPECT_EQ(from.row(), model()->indexOf(positionOf("Paris")).row());
        EXPECT_EQ(to.row(), from.row());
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

// A group of `n` outbounds "o-0", "o-1", ... with the given delays (10 each by default), shown in
// the core's order.
std::shared_ptr<const OrderedOutboundGroup> groupOf(int n, const std::map<int, int>& delays = {}, const std::vector<int>& order = {}) {
    tcore::OutboundGroup group;
    group.set_tag("select");
    for (int k = 0; k < n; ++k) {
        const int i = order.empty() ? k : order[std::size_t(k)];
        auto* item = group.add_items();
        item->set_tag("o-" + std::to_string(i));
        item->set_tagdisplay("o-" + std::to_string(i));
        item->set_type("vless");
        const auto delay = delays.find(i);
        item->set_urltestdelay(delay == delays.end() ? 10 : delay->second);
    }
    return std::make_shared<const OrderedOutboundGroup>(std::make_shared<const tcore::OutboundGroup>(std::move(group)),
                                                        ProxiesSort::unsorted);
}

TEST(ProxyGridModelTest, AnUpdateSignalsTheChangedRowsInRuns) {
    // 20 tiles in rows of 3: rows 0-5 full, row 6 holds one tile.
    const struct {
        const char* name;
        std::map<int, int> delays;
        std::vector<std::pair<int, int>> rows;  // the signalled runs of rows
    } table[] = {
        {"nothing changed", {}, {}},
        {"two neighbouring rows in one run, then one row alone", {{1, 50}, {4, 60}, {13, 70}}, {{0, 1}, {4, 4}}},
        {"two tiles of one row", {{9, 1}, {11, 2}}, {{3, 3}}},
        {"the short last row", {{19, 5}}, {{6, 6}}},
        {"every row", {{0, 1}, {3, 1}, {6, 1}, {9, 1}, {12, 1}, {15, 1}, {18, 1}}, {{0, 6}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ProxyGridModel model;
        model.setColumns(3);
        model.setGroup(groupOf(20));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setGroup(groupOf(20, row.delays));
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(layouts.count(), 0);
        std::vector<std::pair<int, int>> signalled;
        for (const auto& change : changes) {
            const auto from = change[0].value<QModelIndex>(), to = change[1].value<QModelIndex>();
            EXPECT_EQ(from.column(), 0);
            EXPECT_EQ(to.column(), 2);
            signalled.emplace_back(from.row(), to.row());
        }
        EXPECT_EQ(signalled, row.rows);
        for (const auto& [at, delay] : row.delays) EXPECT_EQ(model.tileAt(at)->delay, delay);
    }
}

// A new order given to the model as it is (the model compares the groups), with the change the
// holder works out beside the sorting, and with a change of other groups, which the model does not
// trust.
enum class Handed { none, worked, stale };

class ProxyGridModelOrderTest : public ::testing::TestWithParam<Handed> {};

TEST_P(ProxyGridModelOrderTest, ANewOrderKeepsTheCurrentTileAndTheScrollPosition) {
    ProxyGridModel model;
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new ProxyTileDelegate(&view));
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(ProxyTileDelegate::kTileHeight);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(900, 400);
    view.show();
    model.setColumns(3);
    const auto shown = groupOf(300);
    model.setGroup(shown);
    view.verticalHeader()->resizeSection(model.rowCount() - 1, ProxiesOverviewPage::kBottomSpace);
    drainEvents();
    view.setCurrentIndex(model.indexOf(150));
    view.verticalScrollBar()->setValue(3'000);
    drainEvents();

    // Reversed, with new delays: every tile moves.
    std::vector<int> reversed(300);
    std::map<int, int> delays;
    for (int i = 0; i < 300; ++i) {
        reversed[std::size_t(i)] = 299 - i;
        delays[i] = 1'000 - i;
    }
    const auto next = groupOf(300, delays, reversed);
    std::optional<OutboundGroupChange> change;
    if (GetParam() == Handed::worked) change = outboundGroupChange(shown, next);
    if (GetParam() == Handed::stale) {
        // Worked out between look-alikes, and saying that every tile went to the first place.
        change = outboundGroupChange(groupOf(300), groupOf(300, delays, reversed));
        change->movedTo.assign(300, 0);
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.setGroup(next, change ? &*change : nullptr);
    drainEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(model.positionOf(view.currentIndex()), 149);
    EXPECT_EQ(model.tileAt(view.currentIndex())->tag, "o-150");
    EXPECT_EQ(model.tileAt(149)->delay, 850);
    EXPECT_EQ(view.verticalScrollBar()->value(), 3'000);
    EXPECT_EQ(view.rowHeight(model.rowCount() - 1), ProxiesOverviewPage::kBottomSpace);

    // The same group again changes nothing.
    model.setGroup(next);
    EXPECT_EQ(layouts.count(), 1);
    // Another number of outbounds is another list: the grid starts over.
    model.setGroup(groupOf(299));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.count(), 299);
}
INSTANTIATE_TEST_SUITE_P(Handed, ProxyGridModelOrderTest, ::testing::Values(Handed::none, Handed::worked, Handed::stale));

}  // namespace
}  // namespace zarvo::test
