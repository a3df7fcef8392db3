// The proxy repository over the stand-in core: its two streams, selection and delay tests, and
// how the core's refusals and errors become failure values.

#include "features/profile/profile_test_support.h"
#include "features/proxy/proxy_test_env.h"
#include "tavrikcore/service/stream_collector.h"

#include <QTcpServer>

namespace zarvo::test {
namespace {

using Groups = std::vector<tcore::OutboundGroup>;

// The fixture prepares the core but starts nothing, so a case that needs outbounds calls startCore
// itself. Streams are gathered by collect into a record of values, error and done that fills as
// events run, which is why the cases wait with waitUntil before they read it.
class ProxyRepositoryTest : public ProxyStackTest {};

TEST_F(ProxyRepositoryTest, StreamsFollowTheRunningConfigurationAndEmitAgainOnEachChange) {
    // Both streams are subscribed before the core starts, so one pair of collectors sees the idle
    // state and then the running one.
    auto group = collect(repository()->watchProxies());
    auto active = collect(repository()->watchActiveProxies());
    // Nothing runs: no group is a value, not a failure; the main groups start with the empty cache.
    ASSERT_TRUE(waitUntil([&] { return !group->values.empty() && active->values.size() >= 2; }));
    ASSERT_TRUE(group->values.front().has_value());
    EXPECT_EQ(*group->values.front(), nullptr);
    ASSERT_TRUE(active->values.front().has_value());
    EXPECT_TRUE(active->values.front()->empty());

    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    // back() is used because more than one list may arrive while the core starts; the wait ends
    // once both newest values show the running configuration.
    ASSERT_TRUE(waitUntil([&] { return group->values.back().value() != nullptr && !active->values.back().value().empty(); }));
    const auto& all = *group->values.back().value();
    EXPECT_EQ(all.tag(), "select");
    // The three items are the automatic group and the two proxies. The configuration's "direct"
    // outbound is not among them.
    ASSERT_EQ(all.items_size(), 3);
    EXPECT_EQ(all.items(0).tag(), "auto");
    EXPECT_TRUE(all.items(0).isgroup());
    // Taken as a copy, so it stays good when a later emission makes the list of values grow.
    const Groups main = *active->values.back();
    // The main group carries just the member in use: "auto" here, and "Paris" once that has been
    // selected below.
    ASSERT_EQ(main.front().items_size(), 1);
    EXPECT_EQ(main.front().items(0).tag(), "auto");

    // A selection, a test and a counter change each bring both lists again.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"selection", [&] { ASSERT_TRUE(run(repository()->selectProxy(QStringLiteral("select"), QStringLiteral("Paris"))).has_value()); }},
        {"test", [&] { ASSERT_TRUE(run(repository()->urlTest(QStringLiteral("select"))).has_value()); }},
        {"counters", [&] { EXPECT_TRUE(control({{"cmd", "setCounters"}, {"tag", "Paris"}, {"upload", 5}, {"download", 7}}).value("ok", false)); }},
    };
    // An ASSERT inside one of these lambdas leaves the lambda, not the test, so the loop would
    // still go on to its wait.
    for (const auto& row : changes) {
        SCOPED_TRACE(row.what);
        // Both sizes are taken before the change, and both streams must grow past them; a change
        // that reached one list alone would time out here.
        const auto groups = group->values.size();
        const auto mains = active->values.size();
        row.change();
        EXPECT_TRUE(waitUntil([&] { return group->values.size() > groups && active->values.size() > mains; }));
    }
    // The changes add up in their order: Paris is selected, then tested, then given counters, so
    // the last list shows all three at once.
    const auto& used = active->values.back()->front().items(0);
    EXPECT_EQ(used.tag(), "Paris");
    // Needs no listener on port 2, because a proxy that does not answer gets the delay 65535,
    // which is also above 0.
    EXPECT_GT(used.urltestdelay(), 0);
    EXPECT_EQ(used.download(), 7);
}

TEST_F(ProxyRepositoryTest, ASelectionTheCoreRefusesOrLeavesUnansweredIsAnUnexpectedFailure) {
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    const auto refused = run(repository()->selectProxy(QStringLiteral("select"), QStringLiteral("nowhere")));
    ASSERT_FALSE(refused.has_value());
    // The whole text is compared: the word FAILED, a space and the core's message, held as the
    // cause of an unexpected failure.
    EXPECT_EQ(refused.error(), ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED no outbound \"nowhere\" in \"select\""))));

    // The forced hang leaves the selection without a reply, so the 300 ms selectOutboundTimeout
    // from the fixture is what ends it.
    control({{"cmd", "force"}, {"method", "SelectOutbound"}, {"hang", true}});
    const auto unanswered = run(repository()->selectProxy(QStringLiteral("select"), QStringLiteral("Paris")));
    ASSERT_FALSE(unanswered.has_value());
    ASSERT_TRUE(unanswered.error().isUnexpected());
    EXPECT_TRUE(unanswered.error().unexpectedError()->toString().contains(QStringLiteral("DEADLINE_EXCEEDED")))
        << unanswered.error().toString().toStdString();
}

TEST_F(ProxyRepositoryTest, DelayTestsUseTheScriptedTableOrConnectToLoopbackServers) {
    // Listening without naming a port lets the system pick a free one, which serverPort() then
    // gives to the configuration.
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    const quint16 closed = freeLoopbackPort();
    ASSERT_TRUE(startCore(twoProxies(listening.serverPort(), closed)));
    auto group = collect(repository()->watchProxies());

    ASSERT_TRUE(run(repository()->urlTest(QString())).has_value());
    // Reads the newest list, so it needs at least one value and a group that is not null. It gives
    // -1 for a tag that is not in the list, which no expectation below accepts.
    const auto delayOf = [&](const char* tag) {
        for (const auto& item : group->values.back().value()->items())
            if (item.tag() == tag) return item.urltestdelay();
        return -1;
    };
    // The order of the conditions matters: the first two guard what delayOf dereferences. The wait
    // then lasts until the delay of Paris has left 0, its state before a test.
    ASSERT_TRUE(waitUntil([&] { return !group->values.empty() && group->values.back().value() && delayOf("Paris") != 0; }));
    EXPECT_GE(delayOf("Frankfurt"), 1);
    EXPECT_LT(delayOf("Frankfurt"), 3000);
    EXPECT_EQ(delayOf("Paris"), 65535);  // nobody listens: no answer

    // From here the table decides and not the sockets: Paris gets 120 although nothing listens on
    // its port, and Frankfurt gets 65001 although its port is open.
    control({{"cmd", "scriptDelays"}, {"delays", {{"Frankfurt", 65001}, {"Paris", 120}}}});
    ASSERT_TRUE(run(repository()->urlTest(QStringLiteral("select"))).has_value());
    ASSERT_TRUE(waitUntil([&] { return delayOf("Paris") == 120; }));
    EXPECT_EQ(delayOf("Frankfurt"), 65001);
    // Item 0 is "auto", which moves to the lowest delay: 120 for Paris against 65001 for
    // Frankfurt.
    EXPECT_EQ(group->values.back().value()->items(0).groupselectedtag(), "Paris");  // the automatic member follows

    const auto unknown = run(repository()->urlTest(QStringLiteral("nowhere")));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().unexpectedError()->toString(), QStringLiteral("FAILED no group or outbound \"nowhere\""));
}

TEST_F(ProxyRepositoryTest, AnErrorOfTheCoreStreamIsLoggedOnceAndArrivesAsOneFailure) {
    LogCapture logs;
    // Forced before the subscription, so the stream meets the error as soon as it is watched; no
    // configuration has to run for this.
    control({{"cmd", "force"}, {"method", "MainOutboundsInfo"}, {"code", 13}, {"message", "stream broke"}});
    auto active = collect(repository()->watchActiveProxies());
    ASSERT_TRUE(waitUntil([&] { return active->done; }));
    // The failure travels as a value and the stream then ends normally, so a listener needs no
    // second path for exceptions.
    EXPECT_FALSE(active->error.has_value());
    ASSERT_EQ(active->values.size(), 2u);  // the cached list, then the failure
    ASSERT_FALSE(active->values.back().has_value());
    const auto failure = active->values.back().error();
    ASSERT_TRUE(failure.isUnexpected());
    EXPECT_TRUE(failure.unexpectedError()->toString().contains(QStringLiteral("stream broke")));
    EXPECT_EQ(logs.count(QStringLiteral("ProxyRepositoryImpl"), QStringLiteral("error watching active proxies")), 1);
}

TEST(ProxyFailureTest, ValuesPresentAndCompareByContent) {
    const auto texts = englishLookup();
    const auto notRunning = ProxyFailure::serviceNotRunning();
    EXPECT_EQ(notRunning.present(texts), (ErrorPair{QStringLiteral("Service is not running"), std::nullopt}));
    EXPECT_EQ(notRunning.toString(), QStringLiteral("ProxyFailure.serviceNotRunning()"));
    EXPECT_TRUE(ErrorObject(notRunning).isExpected());

    const auto unexpected = ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED x")));
    // The presented pair leaves the cause out, while toString keeps it for logs.
    EXPECT_EQ(unexpected.present(texts), (ErrorPair{QStringLiteral("Unexpected error"), std::nullopt}));
    EXPECT_EQ(unexpected.toString(), QStringLiteral("ProxyFailure.unexpected(error: FAILED x, stackTrace: null)"));
    EXPECT_EQ(unexpected, ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED x"))));
    EXPECT_NE(unexpected, notRunning);
    EXPECT_EQ(notRunning, ProxyFailure::serviceNotRunning());
    EXPECT_FALSE(ErrorObject(unexpected).isExpected());
    // The wrapper reaches through the failure to its cause, so "FAILED x" comes out and not the
    // ProxyFailure around it.
    EXPECT_EQ(ErrorObject(unexpected).unexpectedError(), ErrorObject(QStringLiteral("FAILED x")));

    // Equal values must hash alike. Unequal ones could collide in principle, so the inequalities
    // speak for these inputs: they show that the kind, the error's text and the stack trace all
    // feed the hash.
    EXPECT_EQ(qHash(unexpected), qHash(ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED x")))));
    EXPECT_NE(qHash(unexpected), qHash(ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED y")))));
    EXPECT_NE(qHash(unexpected), qHash(ProxyFailure::unexpected(ErrorObject(QStringLiteral("FAILED x")), QStringLiteral("#0"))));
    EXPECT_EQ(qHash(notRunning), qHash(ProxyFailure::serviceNotRunning()));
    EXPECT_NE(qHash(notRunning), qHash(unexpected));
}

}  // namespace
}  // namespace zarvo::test
