// The router widget over a delegate of the test's own: branch stacks, the configuration swap, the
// error screen, the redirect limit, the settings pop guard and the arrow keys of the frame.

#include "core/localization/translations_loader.h"
#include "core/router/router_delegate.h"
#include "support/test_env.h"
#include "ui/router/my_adaptive_layout.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::ui;

namespace {

// Stands in for the application's delegate. Tests swap its configuration and script its redirects,
// then read back what the router asked of it.
class FakeDelegate : public RouterDelegate {
public:
    const RoutingConfig& config() const override { return _config; }
    // Counts each query, including those that give no redirect, so tests can check how often the
    // router asked.
    std::optional<QString> redirect(const QUrl& location) override {
        ++redirects;
        return redirectFn ? redirectFn(location) : std::nullopt;
    }
    // Keeps the names in the order the router reports them.
    void leavingRoute(const RouteDef& route, const QHash<QString, QString>&) override { left << route.name; }
    // The new configuration is stored before the signal goes out, because a listener that calls
    // config() in response must see the new one.
    void set(RoutingConfig c) {
        _config = std::move(c);
        emit configChanged();
    }

    std::function<std::optional<QString>(const QUrl&)> redirectFn;
    QStringList left;
    int redirects = 0;

private:
    // The default that applies unless a test calls set() before start().
    RoutingConfig _config = RoutingConfig::of(false, false);
};

// A page with two buttons side by side, named after its route.
QWidget* makePage(Router&, const RouteDef& route, const QHash<QString, QString>&, const QUrl&, int) {
    // Made without a parent, so the router that receives it has to place it. The object name lets
    // tests tell which route built the page.
    auto* page = new QWidget();
    page->setObjectName(route.name);
    auto* row = new QHBoxLayout(page);
    for (const char* name : {"first", "last"}) {
        auto* b = new QPushButton(QString::fromLatin1(name), page);
        b->setObjectName(QString::fromLatin1(name));
        // Strong focus makes the buttons reachable by keyboard on every platform, which the arrow
        // key test needs.
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
    }
    return page;
}

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Switched off before the router exists, so page changes take effect without a transition
        // to wait for.
        Animations::setEnabled(false);
        router = std::make_unique<Router>(&delegate, makePage);
        router->resize(1000, 700);
        router->show();
    }
    void TearDown() override {
        // The router goes while the delegate it points to is still alive and before animations are
        // back on.
        router.reset();
        Animations::setEnabled(true);
    }
    // Runs the queued work (the error screen's way home).
    void settle() { test::waitUntil([] { return false; }, std::chrono::milliseconds(20)); }

    FakeDelegate delegate;
    std::unique_ptr<Router> router;
};

TEST_F(RouterTest, UnknownLocationShowsTheErrorScreenThenHome) {
    router->start(QStringLiteral("/"));
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("errorScreen"));
    // The way home is queued, so the error screen is visible until this runs. The condition inside
    // settle() is never true, which makes it wait out its full 20 ms.
    settle();
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(router->currentPage()->objectName(), QStringLiteral("home"));
}

TEST_F(RouterTest, BranchStacksAreKeptWhileAnotherBranchShows) {
    router->start(QStringLiteral("/settings/routing-options/rule/3"));
    // One location opens the whole chain: settings, routing-options and the rule page.
    EXPECT_EQ(router->branchDepth(QStringLiteral("settings")), 3);
    router->goBranch(0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    QWidget* rulePage = nullptr;
    router->goBranch(1);
    EXPECT_EQ(router->location(), QStringLiteral("/settings/routing-options/rule/3"));
    // Taken after the first return, then compared after a second round trip through the other
    // branch.
    rulePage = router->currentPage();
    router->goBranch(0);
    router->goBranch(1);
    EXPECT_EQ(router->currentPage(), rulePage) << "the page itself is kept, not made again";
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/settings/routing-options"));
    // Just the pop is reported. Switching branches four times before it left no route, or the list
    // would be longer.
    EXPECT_EQ(delegate.left, QStringList{QStringLiteral("rule")});
}

TEST_F(RouterTest, PoppingTheSettingsRootGoesHome) {
    router->start(QStringLiteral("/settings"));
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    // The root page is not removed by the pop. The router only changes branch, so the depth stays
    // 1.
    EXPECT_EQ(router->branchDepth(QStringLiteral("settings")), 1);
}

TEST_F(RouterTest, ConfigurationSwapKeepsTheRouterAndItsStacks) {
    delegate.set(RoutingConfig::of(true, false));
    router->start(QStringLiteral("/settings/logs"));
    // Remembered here and compared at the end, to show that the same widget lives through both
    // swaps.
    QWidget* settingsRoot = router->frame()->branchScope(1)->findChild<QWidget*>(QStringLiteral("settings"));
    ASSERT_NE(settingsRoot, nullptr);
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("logs"));

    // Wider: "logs" under settings is gone, the location falls to the error screen, then home.
    delegate.set(RoutingConfig::of(false, true));
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("errorScreen"));
    settle();
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
    EXPECT_EQ(router->branchDepth(QStringLiteral("settings")), 1) << "the settings root stays";
    // The new configuration has a logs branch of its own, but the old location is not carried over
    // into it.
    EXPECT_EQ(router->branchDepth(QStringLiteral("logs")), 0);
    router->go(QStringLiteral("/profiles"));
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("profiles"));
    router->go(QStringLiteral("/settings/general"));
    QWidget* general = router->currentPage();

    // Back to the mobile class: the profiles branch goes, settings keeps its stack.
    delegate.set(RoutingConfig::of(true, true));
    // This location exists in both configurations, so the swap leaves the page in place and needs
    // no trip through the error screen.
    EXPECT_EQ(router->location(), QStringLiteral("/settings/general"));
    EXPECT_EQ(router->currentPage(), general);
    EXPECT_EQ(router->frame()->branchScope(1)->findChild<QWidget*>(QStringLiteral("settings")), settingsRoot);
    router->go(QStringLiteral("/profiles"));
    // The same address worked before the swap, so the router looks it up in the current
    // configuration.
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("errorScreen"));
}

TEST_F(RouterTest, RedirectLoopStopsAtTheLimit) {
    int n = 0;
    // Each answer is a new address, /settings?n=1, then n=2 and so on, so the chain cannot end by
    // reaching a location that redirects to itself.
    delegate.redirectFn = [&n](const QUrl&) { return QStringLiteral("/settings?n=") + QString::number(++n); };
    router->start(QStringLiteral("/home"));
    EXPECT_EQ(delegate.redirects, 6) << "five redirects in a row, then the sixth is refused";
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("errorScreen"));
}

TEST_F(RouterTest, RedirectToTheSameLocationStays) {
    delegate.redirectFn = [](const QUrl&) { return QStringLiteral("/intro"); };
    router->start(QStringLiteral("/"));
    EXPECT_EQ(router->currentRouteName(), QStringLiteral("intro"));
    // The first query turns / into /intro. The second, for /intro, gets /intro back, which counts
    // as arrived rather than as another redirect.
    EXPECT_EQ(delegate.redirects, 2);
}

TEST_F(RouterTest, ArrowRightAtTheLastControlLeavesThePageAndReturns) {
    router->start(QStringLiteral("/settings"));
    // Qt gives keyboard focus only inside the active window, so without this hasFocus() would stay
    // false.
    QApplication::setActiveWindow(router.get());
    QWidget* page = router->currentPage();
    auto* first = page->findChild<QPushButton*>(QStringLiteral("first"));
    auto* last = page->findChild<QPushButton*>(QStringLiteral("last"));
    first->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return first->hasFocus(); }));

    // Keys go to whichever widget has focus at that moment, so each press continues from where the
    // one before it ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(last->hasFocus()) << "the nearest control to the right";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(router->frame()->ownScope()->isAncestorOf(QApplication::focusWidget())) << "out of the page";
    // Focus lands on the button of the branch being shown, not simply on the first one in the
    // navigation.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("destination.settings"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget())) << "back into the current branch";

}

TEST_F(RouterTest, TheRailWidensSoALongLabelReadsWholeAndNarrowsBack) {
    router->start(QStringLiteral("/"));
    const auto arabic = loadTranslations(AppLocale::ar).value();
    const auto english = loadTranslations(AppLocale::en).value();
    auto* rail = router->frame()->findChild<QWidget*>(QStringLiteral("navigation"));
    ASSERT_TRUE(rail);
    // The labels are replaced on the live frame, so the rail has to work out its width again
    // without being rebuilt.
    router->frame()->retranslate(*arabic);
    for (auto* b : rail->findChildren<QToolButton*>()) {
        // A button whose maximum is below its size hint would cut its label.
        EXPECT_GE(b->maximumWidth(), b->sizeHint().width()) << b->objectName().toStdString();
        // The rail must widen along with its buttons, or a wide button would be clipped by the
        // rail instead.
        EXPECT_LE(b->maximumWidth(), rail->maximumWidth());
    }
    router->frame()->retranslate(*english);
    // Returns exactly to the standard width, so the wider size from the longer labels does not
    // stick.
    EXPECT_EQ(rail->maximumWidth(), sizes::railWidth);
}

}  // namespace
