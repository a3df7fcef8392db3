// The logs page over a log stream the test drives: the list (newest at the bottom), the level
// choices, the filter reaching the holder, pause and resume, and the error placeholder.

#include "features/log/overview/logs_page.h"
#include "features/log/widget/log_list_model.h"
#include "features/log/widget/log_list_view.h"
#include "support/fake_log_repository.h"
#include "support/overlay_kit.h"
#include "ui/sliver_error_body_placeholder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Fixture for the tests that need the whole page. The constructor builds the container with the
// fake repository in place of the real one, then a shown page at the window's full size, so a test
// only has to publish entries and wait for the page to catch up.
class LogsPageTest : public ::testing::Test {
protected:
    LogsPageTest()
        : at({900, 700}, {logRepositoryProvider.overrideWithValue(std::static_pointer_cast<LogRepository>(logs))}) {
        page = new LogsPage(*at.container, {}, &at.window);
        page->resize(900, 700);
        page->show();
    }
    // Looks through the whole tree under the page by object name. The result is null when the name
    // is absent or belongs to a widget of another type.
    template <class T>
    T* child(const char* name) {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    // Declared before at, because members are initialised in declaration order and at's
    // initialiser already hands logs to the provider override.
    std::shared_ptr<FakeLogRepository> logs = std::make_shared<FakeLogRepository>();
    OverlayWindow at;
    LogsPage* page = nullptr;
};

TEST_F(LogsPageTest, ShowsTheNewestEntryAtTheBottom) {
    auto* list = child<QListView>("logList");
    ASSERT_NE(list, nullptr);
    auto* body = qobject_cast<QStackedWidget*>(list->parentWidget());
    ASSERT_NE(body, nullptr);
    // Nothing has been published yet, so the stack must still show something other than the list.
    EXPECT_NE(body->currentWidget(), list) << "loading first";
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    logs->publish({{LogLevel::info, t, QStringLiteral("+0000 2023 router: found rule")},
                   {LogLevel::warn, t, QStringLiteral("+0000 2023 dns: exchange failed")}});
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() == 2; }));
    // The raw line starts with "+0000 2023 ", and the model returns the text without that prefix.
    // The later of the two published entries is row 1, the bottom one.
    EXPECT_EQ(page->model()->index(1).data().toString(), QStringLiteral("dns: exchange failed"));
    // 1'700'000'000'123 ms after the epoch is 2023-11-14 22:13:20 UTC plus 123 ms, so the
    // milliseconds must survive the formatting.
    EXPECT_EQ(page->model()->index(0).data(LogListModel::TimeRole).toString(), QStringLiteral("2023-11-14 22:13:20.123Z"));
    EXPECT_EQ(body->currentWidget(), list);

    // A short list stands at the bottom edge of the view, the free space above it.
    auto* bottomUp = qobject_cast<LogListView*>(list);
    ASSERT_NE(bottomUp, nullptr);
    // visualRect is in viewport coordinates and QRect::bottom() is the last row inside the
    // rectangle, so a flush entry ends at height - 1; two pixels of slack are allowed. The isValid
    // check matters because a default QRect has bottom -1, which a viewport of height 0 would
    // match exactly: 0 - 1 - (-1) = 0.
    const auto newestAtTheBottom = [&] {
        const QRect newest = list->visualRect(page->model()->index(page->model()->rowCount() - 1));
        return newest.isValid() && std::abs(list->viewport()->height() - 1 - newest.bottom()) <= 2;
    };
    // The row count can be right before the view has laid the rows out, so the position gets its
    // own wait.
    ASSERT_TRUE(waitUntil(newestAtTheBottom));
    EXPECT_GT(bottomUp->topGap(), 300);

    // A list longer than the view fills it and follows its newest entry.
    std::vector<LogEntity> many;
    for (int i = 0; i < 60; ++i) many.push_back({LogLevel::info, t, QStringLiteral("+0000 2023 line %1").arg(i)});
    logs->publish(many);
    // Publishing replaces the entries instead of appending to them: the count goes from 2 to 60,
    // not to 62.
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() == 60; }));
    ASSERT_TRUE(waitUntil([&] { return bottomUp->topGap() == 0 && newestAtTheBottom(); }));
}

TEST_F(LogsPageTest, NoEntriesShowTheEmptyTextAndClearingLeavesNoBlockOfTheOldRows) {
    auto* list = child<LogListView>("logList");
    auto* empty = child<QLabel>("emptyText");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(empty, nullptr);
    // Nothing logged at the chosen level yet: the page says so.
    logs->publish({});
    // isVisible is true only when all the ancestors are shown as well, which is why the fixture
    // shows the page.
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
    EXPECT_EQ(empty->text(), QStringLiteral("Empty"));

    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    std::vector<LogEntity> many;
    for (int i = 0; i < 60; ++i) many.push_back({LogLevel::info, t, QStringLiteral("+0000 2023 line %1").arg(i)});
    logs->publish(many);
    // The full list has to settle with no gap first; otherwise the check after the clear would not
    // start from a view filled with rows.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->topGap() == 0 && page->model()->rowCount() == 60; }));

    // Cleared, the old rows leave nothing behind: the empty text stands in the list's place.
    child<QToolButton>("clear")->click();
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible() && page->model()->rowCount() == 0; }));
    EXPECT_FALSE(list->isVisible());

    // The next line stands at the bottom edge.
    logs->publish({{LogLevel::info, t, QStringLiteral("+0000 2023 after the clear")}});
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && page->model()->rowCount() == 1; }));
    // The gap was 0 with 60 rows, so a value above 300 proves that it was worked out again for the
    // single row.
    ASSERT_TRUE(waitUntil([&] {
        const QRect newest = list->visualRect(page->model()->index(0));
        return newest.isValid() && std::abs(list->viewport()->height() - 1 - newest.bottom()) <= 2 && list->topGap() > 300;
    }));
}

// Drives the view alone, with a plain string model, to pin how the gap and the viewport share the
// height: what the gap takes is missing from the viewport.
TEST(LogListViewTest, RowsThatGoLeaveTheWholeHeightFree) {
    QStringListModel rows;
    LogListView view;
    view.setModel(&rows);
    view.resize(300, 400);
    view.show();
    QStringList many;
    for (int i = 0; i < 60; ++i) many << QStringLiteral("line %1").arg(i);
    rows.setStringList(many);
    // With 60 rows there is no gap and the viewport has nearly all of the 400 pixels.
    ASSERT_TRUE(waitUntil([&] { return view.topGap() == 0 && view.viewport()->height() > 300; }));
    rows.setStringList({});
    // With no rows the gap takes everything, which leaves a viewport of height 0.
    ASSERT_TRUE(waitUntil([&] { return view.viewport()->height() == 0; })) << "gap " << view.topGap();
}

// The order matters beyond the texts, since the next test picks a level by its index: 0 is All and
// 3 is info.
TEST_F(LogsPageTest, TheLevelChoicesAreAllThenTheFourLowest) {
    auto* level = child<QComboBox>("level");
    QStringList items;
    for (int i = 0; i < level->count(); ++i) items << level->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("All"), QStringLiteral("trace"), QStringLiteral("debug"), QStringLiteral("info"),
                                  QStringLiteral("warn")}));
}

TEST_F(LogsPageTest, LevelAndPauseReachTheHolder) {
    // Empty times and texts without a prefix are enough here; such a text reaches the list
    // unchanged.
    logs->publish({{LogLevel::debug, {}, QStringLiteral("quiet")}, {LogLevel::warn, {}, QStringLiteral("loud")}});
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() == 2; }));
    auto* level = child<QComboBox>("level");
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. At info the debug entry drops out and the warn entry stays.
    level->setCurrentIndex(3);
    emit level->activated(3);  // info
    ASSERT_TRUE(waitUntil([&] { return page->model()->rowCount() == 1; }));
    EXPECT_EQ(page->model()->index(0).data().toString(), QStringLiteral("loud"));

    // click() runs the connected slots before it returns, so the paused state is read without a
    // wait. The button is then looked up under its other name, resume.
    child<QToolButton>("pause")->click();
    EXPECT_TRUE(at.container->read(logsOverviewNotifierProvider).paused);
    ASSERT_NE(child<QToolButton>("resume"), nullptr);
    child<QToolButton>("resume")->click();
    EXPECT_FALSE(at.container->read(logsOverviewNotifierProvider).paused);
}

TEST_F(LogsPageTest, AStreamFailureShowsTheErrorPlaceholder) {
    // The failure arrives as a value on the same onData path as the entries, wrapped in
    // std::unexpected.
    logs->observer.onData(std::unexpected(LogFailure::unexpected(ErrorObject(QStringLiteral("broken")))));
    auto* text = child<QLabel>("errorText");
    ASSERT_TRUE(waitUntil([&] { return text->isVisible(); }));
    EXPECT_FALSE(text->text().isEmpty());
    // The shared error body, with the message shown.
    auto* placeholder = qobject_cast<SliverErrorBodyPlaceholder*>(text->parentWidget());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->message(), text->text());
}

}  // namespace
}  // namespace zarvo::test
