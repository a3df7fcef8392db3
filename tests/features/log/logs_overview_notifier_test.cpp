// The logs page's holder over a log stream the test drives and a clock that moves only when told:
// the throttle with its trailing delivery, filters, pause and resume, clearing, failures, the
// release 20 s after the last observer.

#include "features/log/notifier/logs_overview_notifier.h"
#include "features/profile/subscription_server.h"
#include "support/test_env.h"
#include "tavrikcore/init_signal.h"
#include "utils/detached_task.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

// A log stream the test writes to, and a clear that succeeds or fails as told.
class ScriptedLogRepository final : public LogRepository {
public:
    QCoro::Task<LogResult<void>> init() override { co_return LogResult<void>{}; }
    // The counter rises when the stream is asked for, while the observer is stored only when
    // somebody listens. One observer is held at a time, and closing the subscription empties it,
    // which is what listening() reports.
    CoreStream<LogResult<LogSnapshot>> watchLogs() override {
        ++subscriptions;
        return CoreStream<LogResult<LogSnapshot>>([this](StreamObserver<LogResult<LogSnapshot>> o) {
            observer = std::move(o);
            // This runs before the subscription is returned, so the holder must cope with data
            // that arrives while its listen call is still in progress.
            if (replay) publish(*replay);
            return state::Subscription([this] { observer = {}; });
        });
    }
    // The attempt is counted before the outcome is chosen, so refused clears count too.
    QCoro::Task<LogResult<void>> clearLogs() override {
        ++clears;
        if (failClear) co_return std::unexpected(LogFailure::unexpected(ErrorObject(QStringLiteral("refused"))));
        co_return LogResult<void>{};
    }

    // Publishes the buffer of these messages (oldest first), each parsed once when read.
    void publish(const QStringList& messages, LogLevel level = LogLevel::info) {
        std::vector<LogEntity> entries;
        for (const auto& m : messages) entries.push_back({level, {}, m});
        // The list is captured by value because the snapshot may be read long after this call, for
        // example at the end of a throttle window. Counting inside the function makes parses the
        // number of lists really read, not of lists published.
        if (observer.onData) observer.onData(LogSnapshot([this, entries] {
            ++parses;
            return entries;
        }));
    }
    // The failure travels as a value through onData and leaves the observer in place, so a later
    // publish still arrives.
    void fail() {
        if (observer.onData) observer.onData(std::unexpected(LogFailure::unexpected(ErrorObject(QStringLiteral("stream broke")))));
    }
    bool listening() const { return static_cast<bool>(observer.onData); }

    StreamObserver<LogResult<LogSnapshot>> observer;
    int subscriptions = 0;
    int parses = 0;
    int clears = 0;
    bool failClear = false;
    // The buffer the stream replays inside `listen`, as the core's does once it has logged.
    std::optional<QStringList> replay;
};

// Gives each test a fresh container whose log repository and clock are under its control. The view
// subscription stands for the open page: closing it is leaving, and calling observe() again is
// coming back.
class LogsOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{
                logRepositoryProvider.overrideWithValue(std::static_pointer_cast<LogRepository>(repository)),
            },
            &scheduler);
        observe();
    }
    void TearDown() override {
        // The observer goes before the container it was registered with.
        view.close();
        container.reset();
    }

    void observe() {
        // The callback is empty because only being observed matters; the tests read the state
        // through current().
        view = container->listen(logsOverviewNotifierProvider, [](const auto&, const auto&) {}, true);
    }
    LogsOverviewState current() { return container->read(logsOverviewNotifierProvider); }
    std::shared_ptr<LogsOverviewNotifier> notifier() { return container->notifier(logsOverviewNotifierProvider); }
    QStringList shown() {
        QStringList out;
        const auto s = current();
        // Loading and error states give a marker entry, so a test that expects an empty list
        // cannot pass on a state without data.
        if (!s.logs.isData()) return {QStringLiteral("<not data>")};
        for (const auto& e : s.logs.requireValue()) out << e.message;
        return out;
    }

    // Declared first and so destroyed last: the container holds a pointer to it.
    state::ManualScheduler scheduler;
    std::shared_ptr<ScriptedLogRepository> repository = std::make_shared<ScriptedLogRepository>();
    std::unique_ptr<state::Container> container;
    state::Subscription view;
};

TEST_F(LogsOverviewTest, StartsLoadingAndShowsTheBufferNewestFirst) {
    EXPECT_TRUE(current().logs.isLoading());
    repository->publish({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(LogsOverviewTest, TheBufferReplayedOnSubscribingIsShownAtOnce) {
    view.close();
    // The holder made in SetUp has to be released first, so that observe() builds a new one and
    // its first listen meets the replay.
    scheduler.advance(LogsOverviewNotifier::kKeepAlive);
    repository->replay = QStringList{QStringLiteral("old"), QStringLiteral("older")};
    observe();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("older"), QStringLiteral("old")}));
    repository->publish({QStringLiteral("new")});
    // The replay counts as a delivery, so "new" is held back until the window that the replay
    // opened is over.
    EXPECT_EQ(shown().size(), 2) << "the replay opened a throttle window";
    scheduler.advance(LogsOverviewNotifier::kThrottle);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("new")});
}

TEST_F(LogsOverviewTest, ThrottlesToOneUpdatePerWindowAndDeliversTheLastOneWhenItEnds) {
    // The first list passes at once and opens the window. The second is held for its end and then
    // replaced by the third, so the list of two is never shown.
    repository->publish({QStringLiteral("1")});
    repository->publish({QStringLiteral("1"), QStringLiteral("2")});
    repository->publish({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(repository->parses, 1);  // the dropped updates are never parsed

    // 249 ms and then 1 ms pin the end of the window to exactly 250 ms.
    scheduler.advance(249ms);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1")});
    scheduler.advance(1ms);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    // One reading for the first list and one for the trailing list of three; the list of two in
    // between was not parsed.
    EXPECT_EQ(repository->parses, 2);

    // The trailing delivery opened a new window: the next update waits for its end.
    repository->publish({QStringLiteral("4")});
    EXPECT_EQ(shown().size(), 3);
    scheduler.advance(250ms);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("4")});

    // A quiet window ends without a delivery; the next update passes at once.
    scheduler.advance(250ms);
    repository->publish({QStringLiteral("5")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("5")});
}

TEST_F(LogsOverviewTest, TextFilterFollowsAfterTheDebounceAndLevelFilterAtOnce) {
    const auto n = notifier();
    repository->publish({QStringLiteral("dns: a")}, LogLevel::debug);
    // Lets the window of the first list run out, so the mixed list below passes at once.
    scheduler.advance(250ms);
    std::vector<LogEntity> entries{{LogLevel::debug, {}, QStringLiteral("dns: a")},
                                   {LogLevel::info, {}, QStringLiteral("DNS: b")},
                                   {LogLevel::warn, {}, QStringLiteral("dns: c")}};
    // Sent straight to the observer because publish() gives all its messages one level.
    repository->observer.onData(LogSnapshot::of(entries));
    EXPECT_EQ(shown().size(), 3);

    // The second input comes 150 ms after the first and starts the 200 ms wait anew. The filter
    // therefore applies at 350 ms, not at 200 ms; at 349 ms all three entries are still shown.
    n->filterMessage(QStringLiteral("d"));
    scheduler.advance(150ms);
    n->filterMessage(QStringLiteral("dns"));
    scheduler.advance(199ms);
    EXPECT_EQ(shown().size(), 3);
    scheduler.advance(1ms);
    // "DNS: b" drops out because the text match is case-sensitive.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("dns: c"), QStringLiteral("dns: a")}));
    EXPECT_EQ(current().filter, QStringLiteral("dns"));

    // No clock step follows: the level filter works at once on the list already there and drops
    // the debug entry.
    n->filterLevel(LogLevel::info);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("dns: c")});
    EXPECT_EQ(current().levelFilter, LogLevel::info);

    // New updates come filtered too.
    scheduler.advance(250ms);
    entries.push_back({LogLevel::error, {}, QStringLiteral("dns: d")});
    repository->observer.onData(LogSnapshot::of(entries));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("dns: d"), QStringLiteral("dns: c")}));

    // Only the level filter is lifted. The text filter stays, so three of the four entries are
    // shown, without "DNS: b".
    n->filterLevel(std::nullopt);
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(LogsOverviewTest, FiltersWhileLoadingApplyToTheFirstList) {
    notifier()->filterLevel(LogLevel::warn);
    EXPECT_TRUE(current().logs.isLoading());
    // The state does not show the level yet, though the holder has kept it, as the first list
    // proves by coming filtered.
    EXPECT_EQ(current().levelFilter, std::nullopt);
    repository->publish({QStringLiteral("quiet")}, LogLevel::info);
    // An empty list, not the marker from shown(), so the data did arrive and its info entry was
    // dropped by the warn filter.
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LogsOverviewTest, PauseKeepsTheListAndResumeCatchesUp) {
    repository->publish({QStringLiteral("1")});
    notifier()->pause();
    EXPECT_TRUE(current().paused);
    // The throttle window is long over by the time of the next publish, so only the pause can be
    // what keeps the old list.
    scheduler.advance(1s);
    repository->publish({QStringLiteral("1"), QStringLiteral("2")});
    scheduler.advance(1s);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1")});

    notifier()->resume();
    EXPECT_FALSE(current().paused);
    // Resuming shows the held list without any clock step.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    // Waits out a whole window after the resume, so the next list passes at once.
    scheduler.advance(250ms);
    repository->publish({QStringLiteral("3")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("3")});
}

TEST_F(LogsOverviewTest, ClearEmptiesTheListOnlyWhenTheCoreCleared) {
    repository->publish({QStringLiteral("1")});
    // Held back for the end of the throttle window when the clear comes.
    repository->publish({QStringLiteral("1"), QStringLiteral("2")});
    // The clear has two things to empty: the list on show and the update still waiting for the end
    // of the window.
    auto clearing = notifier()->clear();
    ASSERT_TRUE(awaitDone(std::move(clearing)));
    EXPECT_EQ(repository->clears, 1);
    EXPECT_TRUE(shown().isEmpty());
    scheduler.advance(250ms);
    EXPECT_TRUE(shown().isEmpty()) << "the end of the window brought back the list from before the clear";

    // Cleared while paused: the list held for the resume is gone too.
    notifier()->pause();
    repository->publish({QStringLiteral("3")});
    auto pausedClear = notifier()->clear();
    ASSERT_TRUE(awaitDone(std::move(pausedClear)));
    notifier()->resume();
    scheduler.advance(250ms);
    EXPECT_TRUE(shown().isEmpty());

    // A quiet window lets the next list through at once, so there is something on show for the
    // refused clear to leave alone.
    scheduler.advance(250ms);
    repository->publish({QStringLiteral("2")});
    repository->failClear = true;
    auto refused = notifier()->clear();
    ASSERT_TRUE(awaitDone(std::move(refused)));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("2")});
}

TEST_F(LogsOverviewTest, AStreamFailureShowsAnErrorUntilTheNextList) {
    repository->publish({QStringLiteral("1")});
    scheduler.advance(250ms);
    repository->fail();
    ASSERT_TRUE(current().logs.hasError());
    EXPECT_TRUE(current().logs.errorOrNull()->message.contains(QStringLiteral("stream broke")));
    // With a full window gone, the next list passes at once and replaces the error.
    scheduler.advance(250ms);
    repository->publish({QStringLiteral("2")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("2")});
}

TEST_F(LogsOverviewTest, ACoreRestartSubscribesAnewFromTheInitialState) {
    repository->publish({QStringLiteral("1")});
    // Paused on purpose: comparing with a default state below then proves that a restart drops the
    // pause as well as the list.
    notifier()->pause();
    container->notifier(coreRestartSignalProvider)->restart();
    scheduler.runDue();
    EXPECT_EQ(repository->subscriptions, 2);
    EXPECT_EQ(current(), LogsOverviewState{});
}

TEST_F(LogsOverviewTest, StopsFollowingWhileUnobservedAndIsReleasedTwentySecondsAfterTheLastObserver) {
    repository->publish({QStringLiteral("1")});
    view.close();
    // Following ends as soon as the last observer leaves, although the holder itself lives on for
    // the keep-alive time.
    EXPECT_FALSE(repository->listening());
    // One second short of the release, so the holder is still there when the observer returns.
    scheduler.advance(19s);
    // Back in time: the same holder follows the log again from the core's buffer of now.
    repository->replay = QStringList{QStringLiteral("1"), QStringLiteral("2")};
    observe();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(repository->subscriptions, 2);
    // Without this the third subscription would get the replay and the last visit would not start
    // out loading.
    repository->replay.reset();

    view.close();
    scheduler.advance(20s);
    EXPECT_FALSE(repository->listening());
    EXPECT_FALSE(container->exists(logsOverviewNotifierProvider));

    observe();  // the next visit starts afresh
    EXPECT_TRUE(current().logs.isLoading());
    EXPECT_EQ(repository->subscriptions, 3);
}

TEST_F(LogsOverviewTest, AUserPauseHoldsAcrossLeavingAndComingBack) {
    repository->publish({QStringLiteral("1")});
    notifier()->pause();
    view.close();
    scheduler.advance(5s);
    observe();
    EXPECT_TRUE(current().paused);
    // Coming back while paused does not ask for the stream a second time.
    EXPECT_EQ(repository->subscriptions, 1);
    // No replay is set, so the list shown after the resume can only be this one. The paused holder
    // must therefore still receive updates while it keeps showing the old list.
    repository->publish({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1")});
    notifier()->resume();
    scheduler.advance(LogsOverviewNotifier::kThrottle);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
}

}  // namespace
}  // namespace zarvo::test
