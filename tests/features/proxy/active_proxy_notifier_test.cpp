// The active outbound over the stand-in core: what it holds before, right after and while
// connected, a failing stream, and the throttled delay test.

#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/proxy_test_env.h"
#include "utils/detached_task.h"

namespace zarvo::test {
namespace {

using State = state::AsyncValue<tcore::OutboundInfo>;

// Keeps the active-proxy provider observed for the whole test and records two things: each state
// it reports and each error that leaves a detached task. The core is scripted through control(),
// while setRunning() decides whether the service counts as connected.
class ActiveProxyNotifierTest : public ProxyStackTest {
protected:
    void SetUp() override {
        ProxyStackTest::SetUp();
        // The handler captures this, so it has to be replaced before the fixture goes away;
        // TearDown does that.
        setDetachedErrorHandler([this](std::exception_ptr e) { detachedErrors << state::exceptionText(e); });
        subscription = container->listen(activeProxyNotifierProvider, [this](const auto&, const State& next) { states.push_back(next); },
                                         true);
    }
    // Both callbacks write into members of this fixture, so they are taken off before the base
    // class tears down the stack behind them.
    void TearDown() override {
        subscription.close();
        setDetachedErrorHandler({});
        ProxyStackTest::TearDown();
    }

    State current() { return container->read(activeProxyNotifierProvider); }
    std::shared_ptr<ActiveProxyNotifier> notifier() { return container->notifier(activeProxyNotifierProvider); }
    // Asks for data first: after a disconnect the state is an error that still carries the old
    // outbound, and that must not count as holding the tag.
    bool holdsTag(const char* tag) {
        const State now = current();
        return now.isData() && now.requireValue().tag() == tag;
    }

    std::vector<State> states;
    QStringList detachedErrors;
    state::Subscription subscription;
};

// The core runs here but setRunning is not called, which shows that the service state alone
// decides on the failure.
TEST_F(ActiveProxyNotifierTest, NotConnectedIsServiceNotRunningAndFollowsNothing) {
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    ASSERT_TRUE(current().hasError());
    EXPECT_EQ(proxyFailureOf(*current().errorOrNull()), ProxyFailure::serviceNotRunning());
    drainEvents();
    // The default of -1 keeps a reply without this counter from passing as zero listeners.
    EXPECT_EQ(control({{"cmd", "listeners"}}).value("mainGroups", -1), 0);
    // A delay test needs data.
    notifier()->urlTest();
    EXPECT_EQ(haptics->light, 0);
}

TEST_F(ActiveProxyNotifierTest, RightAfterConnectingTheEmptyRecordThenTheFirstItemOfTheFirstMainGroup) {
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    setRunning(true);
    // The core service replays its cache (still empty) at once.
    ASSERT_TRUE(current().isData());
    EXPECT_EQ(current().requireValue().tag(), "");
    EXPECT_EQ(current().requireValue().urltestdelay(), 0);
    ASSERT_TRUE(waitUntil([&] { return holdsTag("auto"); }));

    // Goes to the repository directly, not through the notifier, so the new tag can only arrive by
    // the followed stream; hence the wait after it.
    ASSERT_TRUE(run(repository()->selectProxy(QStringLiteral("select"), QStringLiteral("Paris"))).has_value());
    ASSERT_TRUE(waitUntil([&] { return holdsTag("Paris"); }));

    // Disconnecting stops following; the error keeps the outbound shown before.
    setRunning(false);
    EXPECT_TRUE(current().hasError());
    EXPECT_EQ(current().valueOrNull()->tag(), "Paris");
    // Polled, since the core may drop its listener a little later than the state turns to an
    // error.
    EXPECT_TRUE(waitUntil([&] { return control({{"cmd", "listeners"}}).value("mainGroups", -1) == 0; }));
}

TEST_F(ActiveProxyNotifierTest, AFailingStreamLogsOneLineAndCountsAsNoGroup) {
    LogCapture logs;
    // Forced before setRunning, so the first subscription already meets the failure.
    control({{"cmd", "force"}, {"method", "MainOutboundsInfo"}, {"code", 13}, {"message", "stream broke"}});
    setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return logs.count(QStringLiteral("ProxyRepositoryImpl"), QStringLiteral("error watching active proxies")) == 1; }));
    // Gives a repeated log line the chance to appear before the count is checked again.
    drainEvents();
    ASSERT_TRUE(current().isData());
    EXPECT_EQ(current().requireValue().tag(), "");
    EXPECT_EQ(logs.count(QStringLiteral("ProxyRepositoryImpl"), QStringLiteral("error watching active proxies")), 1);
    EXPECT_EQ(logs.count(QStringLiteral("ActiveProxyNotifier"), QStringLiteral("error testing group")), 0);
}

TEST_F(ActiveProxyNotifierTest, TestsStartAtMostOncePerSecond) {
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return holdsTag("auto"); }));
    control({{"cmd", "scriptDelays"}, {"delays", {{"Frankfurt", 90}, {"Paris", 30}}}});

    // Two calls 500 ms apart fall within one second and give one test; 1500 ms apart they give
    // two.
    const struct {
        std::chrono::milliseconds apart;
        int tests;
    } table[] = {{std::chrono::milliseconds(500), 1}, {std::chrono::milliseconds(1500), 2}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.apart.count());
        // Time is moved by hand, so the throttle left over from the previous row has to be run out
        // here, or the row's first call could be swallowed.
        scheduler.advance(std::chrono::seconds(5));  // a fresh second for each row
        // The haptic counter keeps growing over the rows, so only the difference tells how many
        // tests began.
        const int before = haptics->light;
        notifier()->urlTest();
        scheduler.advance(row.apart);
        notifier()->urlTest();
        EXPECT_EQ(haptics->light - before, row.tests);
    }
    // The measured delay reaches the holder through the stream.
    ASSERT_TRUE(waitUntil([&] { return current().isData() && current().requireValue().urltestdelay() == 30; }));
    // Paris was scripted with 30 against 90 for Frankfurt, so the group reports Paris and its
    // delay.
    EXPECT_EQ(current().requireValue().groupselectedtag(), "Paris");
}

TEST_F(ActiveProxyNotifierTest, AFailedTestIsLoggedWhereItStartedAndGoesNoFurther) {
    LogCapture logs;
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return holdsTag("auto"); }));
    // Forced only after "auto" is held, so the stream is healthy and the delay test is the one
    // thing that fails.
    control({{"cmd", "force"}, {"method", "UrlTest"}, {"code", 14}, {"message", "core went away"}});
    notifier()->urlTest();
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("ActiveProxyNotifier"), QStringLiteral("error testing group")); }));
    // The checks below are about things that must not happen, so late events are let through
    // first.
    drainEvents();
    EXPECT_TRUE(detachedErrors.isEmpty()) << detachedErrors.join(u'\n').toStdString();
    EXPECT_EQ(logs.count(QStringLiteral("ActiveProxyNotifier"), QStringLiteral("error testing group")), 1);
    EXPECT_TRUE(current().isData());  // nothing changes on screen
}

}  // namespace
}  // namespace zarvo::test
