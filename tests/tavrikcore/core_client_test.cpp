#include "core/model/connection_failure.h"
#include "tavrikcore/support/stand_in_core.h"
#include "utils/error_presenter.h"

#include "v2/hello/hello.grpc.pb.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include <QThread>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::await;
using test::StandInCore;
using test::waitUntil;

// Everything a stream delivered, and on which threads.
template <class T>
struct Recorder {
    // In order of arrival, so tests can compare whole sequences and the newest message is back().
    std::vector<T> messages;
    // Filled by the failure handler alone: still empty after a normal end or a cancel.
    std::optional<GrpcError> error;
    bool done = false;
    // Sticky: one callback on a wrong thread keeps it true, however many correct ones follow.
    bool offMainThread = false;

    // The handlers hold a plain pointer to this Recorder, so it must neither move nor die while
    // its stream can still deliver.
    StreamHandlers<T> handlers() {
        auto check = [this] { offMainThread = offMainThread || QThread::currentThread() != qApp->thread(); };
        return {[this, check](const T& m) { check(); messages.push_back(m); },
                [this, check](const GrpcError& e) { check(); error = e; },
                [this, check] { check(); done = true; }};
    }
};

// Reduces the messages to their states, so one comparison catches a missing, repeated or misplaced
// state.
std::vector<tcore::CoreStates> statesOf(const std::vector<tcore::CoreInfoResponse>& messages) {
    std::vector<tcore::CoreStates> states;
    for (const auto& m : messages) states.push_back(m.corestate());
    return states;
}

// Looks at the thread from inside a coroutine: the test body itself is on the main thread anyway
// and would prove nothing.
TEST(CoreClient, UnaryResultsArriveOnTheMainThread) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    auto client = core.client();
    bool onMain = false;
    // The client and the flag are parameters, not captures: the lambda is a temporary, gone after
    // this statement, while the parameters live in the coroutine's frame. The flag is a reference
    // to a local that outlasts the await below.
    auto task = [](std::shared_ptr<CoreClient> c, bool& main) -> QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> {
        // The empty request is a temporary that dies at the end of this line, before the wait
        // starts, so the call must not need it afterwards.
        auto stopping = c->stop({});
        auto result = co_await stopping;
        // Read straight after the resume, so it names the thread that continued the coroutine.
        main = QThread::currentThread() == qApp->thread();
        co_return result;
    }(client, onMain);
    const auto result = await(std::move(task));
    // Two layers: the outer one says that the await delivered something, the inner one that the
    // call succeeded. The outer must be tested first.
    ASSERT_TRUE(result && result->has_value());
    // Nothing was started, and stopping an idle core is a normal reply, not a call error.
    EXPECT_EQ((*result)->messagetype(), tcore::ALREADY_STOPPED);
    EXPECT_TRUE(onMain);
}

TEST(CoreClient, ACallThatOutlivesItsTimeLimitFailsWithDeadlineExceeded) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    // The forced hang withholds the answer, so only the client's own 200 ms limit can end this
    // call.
    core.control({{"cmd", "force"}, {"method", "SelectOutbound"}, {"hang", true}});
    tcore::SelectOutboundRequest request;
    request.set_grouptag("select");
    const auto result = await(core.client()->selectOutbound(request, CallOptions{std::chrono::milliseconds(200)}));
    // A missed deadline is a delivered result that holds an error, not an absent result.
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(result->error().is(grpc::StatusCode::DEADLINE_EXCEEDED));
}

TEST(CoreClient, ScriptedAnswersReachTheCaller) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    // Answers are scripted per method, so Stop and Start can both be prepared before either is
    // called.
    core.control({{"cmd", "force"}, {"method", "Stop"}, {"code", 2}, {"message", "HTTP/2 error: stream reset"}});
    // This reply reports trouble in its own fields while the call itself succeeds, so the client
    // has to hand it over as a value, not as a GrpcError.
    core.control({{"cmd", "force"},
                  {"method", "Start"},
                  {"reply", {{"coreState", "STOPPED"}, {"messageType", "START_SERVICE"}, {"message", "permission denied"}}}});

    const auto stopped = await(core.client()->stop({}));
    ASSERT_TRUE(stopped && !stopped->has_value());
    EXPECT_EQ(stopped->error(), (GrpcError{2, QStringLiteral("HTTP/2 error: stream reset")}));
    // The text form adds the gRPC name of the code: 2 is UNKNOWN.
    EXPECT_EQ(stopped->error().toString(),
              QStringLiteral("gRPC Error (code: 2, codeName: UNKNOWN, message: HTTP/2 error: stream reset)"));

    const auto started = await(core.client()->start({}));
    ASSERT_TRUE(started && started->has_value());
    EXPECT_EQ((*started)->messagetype(), tcore::START_SERVICE);
    EXPECT_EQ((*started)->message(), "permission denied");

    // Only the next answer was scripted.
    const auto again = await(core.client()->stop({}));
    ASSERT_TRUE(again && again->has_value());
}

// An alert shows the core's own message, not the call error's debug form, however deeply the
// error is wrapped in unexpected failures.
TEST(CoreClient, AFailedCallPresentsTheCoresMessage) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    core.control({{"cmd", "force"}, {"method", "Parse"}, {"code", 2}, {"message", "config is broken"}});
    const auto parsed = await(core.client()->parse({}));
    ASSERT_TRUE(parsed && !parsed->has_value());
    const GrpcError error = parsed->error();
    // Knows a single key and returns any other unchanged, so a lookup of the wrong key shows up in
    // the comparison.
    const TextLookup texts = [](const QString& key) {
        return key == u"errors.unexpected" ? QStringLiteral("Unexpected error") : key;
    };
    const ErrorPair expected{QStringLiteral("Unexpected error"), QStringLiteral("config is broken")};
    EXPECT_EQ(ErrorPresenter::errorToPair(error, texts), expected);
    // Here the call error sits inside an ErrorObject inside a ConnectionFailure; the presenter
    // must dig down to it and give the same pair as for the bare error.
    EXPECT_EQ(ErrorPresenter::errorToPair(ConnectionFailure::unexpected(ErrorObject(error)), texts), expected);

    const GrpcError silent{2, QString()};
    EXPECT_EQ(ErrorPresenter::errorToPair(silent, texts),
              (ErrorPair{QStringLiteral("Unexpected error"), silent.toString()}))
        << "without a message the error's text form is the detail";
}

// Runs six streams and a unary call on one client at once and checks that none starves or disturbs
// another.
TEST(CoreClient, ManyStreamsShareOneChannel) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    auto client = core.client();
    Recorder<tcore::CoreInfoResponse> status1, status2;
    Recorder<tcore::LogMessage> infoLogs, errorLogs;
    Recorder<tcore::OutboundGroupList> groups, mainGroups;
    tcore::LogRequest info, error;
    info.set_level(tcore::INFO);
    error.set_level(tcore::ERROR);
    auto s1 = client->coreInfoListener({}, status1.handlers());
    auto s2 = client->coreInfoListener({}, status2.handlers());
    auto l1 = client->logListener(info, infoLogs.handlers());
    auto l2 = client->logListener(error, errorLogs.handlers());
    auto g1 = client->outboundsInfo({}, groups.handlers());
    auto g2 = client->mainOutboundsInfo({}, mainGroups.handlers());
    // The status and groups streams show that they are live by a first message. The log streams
    // are awaited through the core's listener count, because a line pushed before they are
    // registered could pass them by.
    ASSERT_TRUE(core.waitForListeners("logs", 2));
    ASSERT_TRUE(waitUntil([&] { return status1.messages.size() == 1 && status2.messages.size() == 1 &&
                                       groups.messages.size() == 1 && mainGroups.messages.size() == 1; }));
    EXPECT_EQ(groups.messages[0].items_size(), 0);  // nothing runs yet

    const QString config = core.home().file(QStringLiteral("config.json"));
    // The core gets a copy in its own temporary home, so the shared fixture stays untouched.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARVO_TEST_FIXTURES "/core/config.json"), config));
    tcore::StartRequest start;
    start.set_configpath(config.toStdString());
    ASSERT_TRUE(await(client->start(start)).value().has_value());
    core.control({{"cmd", "pushLog"}, {"level", "ERROR"}, {"message", "boom"}});

    // STOPPED is the state at subscription; the other two come from the start.
    const std::vector<tcore::CoreStates> expected{tcore::STOPPED, tcore::STARTING, tcore::STARTED};
    // The reply to start and the stream messages travel separately, so the lists may still be
    // incomplete when start returns. Each groups stream should hold two messages: the empty list
    // from before and the one after the start.
    ASSERT_TRUE(waitUntil([&] {
        return statesOf(status1.messages) == expected && statesOf(status2.messages) == expected &&
               groups.messages.size() == 2 && mainGroups.messages.size() == 2 && !errorLogs.messages.empty() &&
               infoLogs.messages.size() >= 2;
    }));
    EXPECT_EQ(groups.messages[1].items(0).tag(), "select");
    // The level is a threshold: the INFO reader received at least two lines, among them the ERROR
    // one, while the ERROR reader received only that one.
    EXPECT_EQ(errorLogs.messages.size(), 1u);
    EXPECT_EQ(errorLogs.messages[0].message(), "boom");
    EXPECT_EQ(infoLogs.messages.back().message(), "boom");
    for (const bool off : {status1.offMainThread, status2.offMainThread, infoLogs.offMainThread,
                           errorLogs.offMainThread, groups.offMainThread, mainGroups.offMainThread})
        EXPECT_FALSE(off);
}

TEST(CoreClient, ACancelledStreamDeliversNothingMore) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    Recorder<tcore::CoreInfoResponse> status;
    auto subscription = core.client()->coreInfoListener({}, status.handlers());
    // The first message proves that the stream was live, so the silence checked later comes from
    // the cancel.
    ASSERT_TRUE(waitUntil([&] { return status.messages.size() == 1; }));
    subscription.cancel();
    // Holds at once, before the event loop has had a turn.
    EXPECT_FALSE(subscription.isActive());
    // The core learns of the cancel with a delay, so its listener count is polled until it reaches
    // zero.
    ASSERT_TRUE(waitUntil([&] { return core.control({{"cmd", "listeners"}})["status"] == 0; }));

    // A later status change reaches nobody, and no error or end is reported for the cancel.
    core.control({{"cmd", "endStatusStreams"}});
    // A second stream acts as a fence: by the time its first message has come through the event
    // loop, anything late for the cancelled stream has had its chance to appear. It is opened
    // after the end command so that it is not ended too.
    Recorder<tcore::CoreInfoResponse> witness;
    auto other = core.client()->coreInfoListener({}, witness.handlers());
    ASSERT_TRUE(waitUntil([&] { return witness.messages.size() == 1; }));
    EXPECT_EQ(status.messages.size(), 1u);
    EXPECT_FALSE(status.error.has_value());
    EXPECT_FALSE(status.done);
}

// The line number at the end of a burst line ("line <n>").
long long burstNumber(const tcore::LogMessage& message) {
    const std::string& text = message.message();
    return std::stoll(text.substr(text.rfind(' ') + 1));
}

TEST(CoreClient, AReaderThatFallsBehindGetsEveryLineInOrderThenTheNewestOnesAndStillCancels) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    auto client = core.client();
    Recorder<tcore::LogMessage> logs;
    tcore::LogRequest request;
    request.set_level(tcore::INFO);
    auto subscription = client->logListener(request, logs.handlers());
    ASSERT_TRUE(core.waitForListeners("logs", 1));

    // The main thread is busy while the core writes far more than it keeps for one reader (the
    // newest 10,000 lines): the client stops reading until the main thread catches up.
    constexpr long long kLines = 40'000;
    constexpr long long kKeptByCore = 10'000;
    core.control({{"cmd", "pushLogs"}, {"level", "INFO"}, {"message", "line"}, {"count", kLines}});
    QThread::msleep(300);  // lets the reader fall behind; nothing below depends on how far
    // The emptiness test comes first because back() needs an element. The last line is a sound end
    // mark, as the core drops old lines and keeps the newest.
    ASSERT_TRUE(waitUntil([&] { return !logs.messages.empty() && burstNumber(logs.messages.back()) == kLines; }));

    // Nothing twice, nothing out of order. How much of the head the core dropped depends on how
    // fast it wrote; what it kept reaches the reader whole: the client itself loses nothing.
    EXPECT_EQ(burstNumber(logs.messages.front()), 1);
    // Strictly rising numbers rule out repeats and swaps but allow a gap: 1, 2, 30001 passes, 2, 2
    // does not.
    for (size_t i = 1; i < logs.messages.size(); ++i)
        ASSERT_LT(burstNumber(logs.messages[i - 1]), burstNumber(logs.messages[i])) << "at " << i;
    // Also guards the unsigned subtraction below, which would wrap round with fewer messages.
    ASSERT_GE(static_cast<long long>(logs.messages.size()), kKeptByCore);
    const size_t tailStart = logs.messages.size() - static_cast<size_t>(kKeptByCore);
    // With 12,500 lines received, tailStart is 2,500 and that line must be 40,000 - 10,000 + 1 =
    // 30,001. Rising numbers from there to 40,000 in 10,000 places leave no room for a gap, so the
    // kept tail is complete.
    EXPECT_EQ(burstNumber(logs.messages[tailStart]), kLines - kKeptByCore + 1);

    // Cancelled while reading is paused, the stream still ends at once and delivers nothing more.
    core.control({{"cmd", "pushLogs"}, {"level", "INFO"}, {"message", "more"}, {"count", kLines}});
    QThread::msleep(300);
    // No event loop turn lies between this count and the cancel, so no delivery can slip in
    // between them.
    const size_t before = logs.messages.size();
    subscription.cancel();
    // Waiting turns the event loop, which would bring out any line still queued for the cancelled
    // stream.
    ASSERT_TRUE(waitUntil([&] { return core.control({{"cmd", "listeners"}})["logs"] == 0; }));
    EXPECT_EQ(logs.messages.size(), before);
    EXPECT_FALSE(logs.error.has_value());
}

// Each groups message is every group whole: a reader that falls behind takes the newest, not every
// one on the way (each may be tens of megabytes); the statuses still arrive one by one.
TEST(CoreClient, AGroupsReaderThatFallsBehindTakesOnlyTheNewestGroups) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    auto client = core.client();
    Recorder<tcore::OutboundGroupList> groups;
    Recorder<std::shared_ptr<const tcore::OutboundGroup>> firsts;  // the first group alone, on its own arena
    Recorder<tcore::CoreInfoResponse> status;
    auto g = client->outboundsInfo({}, groups.handlers());
    auto f = client->firstOutboundGroup({}, firsts.handlers());
    auto s = client->coreInfoListener({}, status.handlers());
    ASSERT_TRUE(waitUntil([&] { return groups.messages.size() == 1 && firsts.messages.size() == 1 && status.messages.size() == 1; }));
    EXPECT_EQ(firsts.messages.front(), nullptr);  // nothing runs: an empty list is no group
    const QString config = core.home().file(QStringLiteral("config.json"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARVO_TEST_FIXTURES "/core/config.json"), config));
    tcore::StartRequest start;
    start.set_configpath(config.toStdString());
    ASSERT_TRUE(await(client->start(start)).value().has_value());
    ASSERT_TRUE(waitUntil([&] { return !groups.messages.empty() && groups.messages.back().items_size() > 0; }));
    // The second outbound of the first group is the one whose counters are changed below.
    const std::string tag = groups.messages.back().items(0).items(1).tag();
    const size_t before = groups.messages.size();

    // The main thread is busy while the core sends 200 states of the groups and stops and starts.
    constexpr int kStates = 200;
    // The counter doubles as a sequence number: a list with download 57 is the 57th state, and 200
    // marks the last.
    for (int i = 1; i <= kStates; ++i)
        ASSERT_EQ(core.control({{"cmd", "setCounters"}, {"tag", tag}, {"upload", i}, {"download", i}})["ok"], true);
    QThread::msleep(300);
    // Gives -1 when the tag is absent, which is below every state sent. The list must have a first
    // group.
    const auto downloadOf = [&](const tcore::OutboundGroupList& list) {
        for (const auto& item : list.items(0).items())
            if (item.tag() == tag) return item.download();
        return std::int64_t{-1};
    };
    // The count is checked first, so the match can only come from a message that arrived after the
    // burst began.
    ASSERT_TRUE(waitUntil([&] { return groups.messages.size() > before && downloadOf(groups.messages.back()) == kStates; }));
    EXPECT_LT(groups.messages.size() - before, 10u) << "states on the way were delivered";
    // Starts one past the first new message, so only messages from the burst are compared with
    // each other; skipped states are fine, steps back or repeats are not.
    for (size_t i = before + 1; i < groups.messages.size(); ++i)
        EXPECT_LT(downloadOf(groups.messages[i - 1]), downloadOf(groups.messages[i])) << "never an older state after a newer";
    // The first-group reader: the newest only too, each the list's first group whole, and the
    // automatic group (as long as the first) not held.
    const auto firstDownload = [&](const std::shared_ptr<const tcore::OutboundGroup>& group) {
        // Wraps the group in a list to reuse downloadOf. The null sent before the start counts as
        // -1 and so sorts before every real state.
        tcore::OutboundGroupList list;
        if (group) *list.add_items() = *group;
        return group ? downloadOf(list) : std::int64_t{-1};
    };
    ASSERT_TRUE(waitUntil([&] { return firstDownload(firsts.messages.back()) == kStates; }));
    // Counts from the opening null onwards, start-up included, hence a looser limit than the one
    // for the burst alone.
    EXPECT_LT(firsts.messages.size(), 15u);
    // Equal counters pass here, because this range also covers the messages from before the burst.
    for (size_t i = 1; i < firsts.messages.size(); ++i) EXPECT_LE(firstDownload(firsts.messages[i - 1]), firstDownload(firsts.messages[i]));
    // Both readers have ended on state 200, so the single group must match the full list's first
    // group byte for byte.
    EXPECT_EQ(firsts.messages.back()->SerializeAsString(), groups.messages.back().items(0).SerializeAsString());
    EXPECT_NE(firsts.messages.back()->GetArena(), nullptr);
    EXPECT_FALSE(firsts.offMainThread);
    // Statuses are not skipped like groups: each step arrived although the reader was just as
    // busy.
    EXPECT_EQ(statesOf(status.messages), (std::vector<tcore::CoreStates>{tcore::STOPPED, tcore::STARTING, tcore::STARTED}));
}

// A stream finishes in one of two ways, a normal end or a failure, and reports only the one that
// happened.
TEST(CoreClient, StreamsReportTheirEndAndTheirFailure) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    Recorder<tcore::CoreInfoResponse> ended;
    auto a = core.client()->coreInfoListener({}, ended.handlers());
    // The command acts on the streams open at that moment, so the core must know this one first.
    ASSERT_TRUE(core.waitForListeners("status", 1));
    core.control({{"cmd", "endStatusStreams"}});
    ASSERT_TRUE(waitUntil([&] { return ended.done; }));
    EXPECT_EQ(ended.messages.size(), 1u);  // the current state came first
    // A stream that ends by itself makes its subscription inactive without a cancel.
    EXPECT_FALSE(a.isActive());

    Recorder<tcore::CoreInfoResponse> failed;
    auto b = core.client()->coreInfoListener({}, failed.handlers());
    ASSERT_TRUE(core.waitForListeners("status", 1));
    core.control({{"cmd", "failStatusStreams"}, {"code", 2}, {"message", "core crashed"}});
    ASSERT_TRUE(waitUntil([&] { return failed.error.has_value(); }));
    EXPECT_EQ(*failed.error, (GrpcError{2, QStringLiteral("core crashed")}));
    EXPECT_FALSE(failed.done);
}

TEST(CoreClient, CallsWithoutTheSecretAreRefused) {
    StandInCore core;
    ASSERT_TRUE(core.ready()) << core.outcome().toStdString();
    // The last one has 100 characters, the length of the secret that set-up generates, so a
    // matching length alone does not get in.
    for (const std::string& secret : std::vector<std::string>{"", "wrong", std::string(100, 'a')}) {
        // Opens a channel of its own instead of using core.client(), which comes with the right
        // secret.
        CoreClient stranger(CoreChannel::open(QStringLiteral("127.0.0.1"), core.port(), secret));
        const auto unary = await(stranger.getLANIP({}));
        ASSERT_TRUE(unary.has_value());
        ASSERT_FALSE(unary->has_value());
        EXPECT_TRUE(unary->error().is(grpc::StatusCode::UNAUTHENTICATED));

        Recorder<tcore::LogMessage> logs;
        auto stream = stranger.logListener({}, logs.handlers());
        // A stream has no result to return, so its refusal arrives through the error handler.
        ASSERT_TRUE(waitUntil([&] { return logs.error.has_value(); }));
        EXPECT_TRUE(logs.error->is(grpc::StatusCode::UNAUTHENTICATED));
        EXPECT_TRUE(logs.messages.empty());
    }
    // A call with no metadata at all.
    auto stub = hello::Hello::NewStub(grpc::CreateChannel("127.0.0.1:" + std::to_string(core.port()),
                                                          grpc::InsecureChannelCredentials()));
    // The generated stub is used directly because CoreClient offers no call without metadata here.
    // SayHello blocks this thread, so the core has to answer without the main event loop.
    grpc::ClientContext context;
    hello::HelloRequest request;
    hello::HelloResponse response;
    EXPECT_EQ(stub->SayHello(&context, request, &response).error_code(), grpc::StatusCode::UNAUTHENTICATED);
}

}  // namespace
}  // namespace zarvo
