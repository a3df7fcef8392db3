/*
 * Checks the state container: entries are built on first use, rebuilt when something they watch
 * changes, and released according to their lifetime. Most tests use a ManualScheduler, so releases
 * and delays happen only when the test calls runDue or advance. Observed entries are rebuilt at
 * once and unobserved ones on the next read. The last tests cover asynchronous entries, which pass
 * through loading, data and error states.
 */
#include "core/state/providers.h"
#include "core/state/view_subscription.h"
#include "support/test_env.h"

#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace zarvo::state;
using namespace std::chrono_literals;

namespace {

// A counter whose state can be changed from the outside.
class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void increment() { setState(state() + 1); }
    void set(int v) { setState(v); }
};

struct Log {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
};

// Turns each lifecycle call into one line, such as "update watcher 0->2". Calling text() is what
// makes the text of a value, which the test of the value texts counts.
class RecordingObserver : public ProviderObserver {
public:
    std::vector<QString> events;
    void didAddProvider(const ProviderBase& p, const ValueText& v, Container&) override {
        events.push_back(QStringLiteral("add ") + p.displayName() + QStringLiteral(" ") + v.text());
    }
    void didUpdateProvider(const ProviderBase& p, const ValueText& a, const ValueText& b, Container&) override {
        events.push_back(QStringLiteral("update ") + p.displayName() + QStringLiteral(" ") + a.text() + QStringLiteral("->") +
                         b.text());
    }
    void didDisposeProvider(const ProviderBase& p, Container&) override {
        events.push_back(QStringLiteral("dispose ") + p.displayName());
    }
};

}  // namespace

TEST(Container, WatchRebuildsDependentsInDependencyOrder) {
    ManualScheduler scheduler;
    Log log;
    NotifierProvider<Counter> counter("counter", Lifetime::keepAlive);
    Provider<int> doubled("doubled", Lifetime::keepAlive, [&](Ref& ref) {
        log.add("doubled");
        return ref.watch(counter) * 2;
    });
    // Watches both the counter and `doubled`: must be built once per change, after `doubled`.
    Provider<int> sum("sum", Lifetime::keepAlive, [&](Ref& ref) {
        const int d = ref.watch(doubled);
        const int c = ref.watch(counter);
        log.add("sum " + std::to_string(c + d));
        return c + d;
    });
    // Declared after the providers, the log and the scheduler, so it is destroyed before them and
    // its clean-up can still use them.
    Container c({}, &scheduler);
    std::vector<int> seen;
    auto sub = c.listen(sum, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    EXPECT_EQ(c.read(sum), 0);
    // Drops the lines of the first build, so that only the rebuild is compared below.
    log.lines.clear();

    c.notifier(counter)->increment();
    // The counter goes from 0 to 1, doubled becomes 2 and sum becomes 1 + 2 = 3. Had sum been
    // built before doubled, it would have used the old 0 and logged "sum 1".
    EXPECT_EQ(log.lines, (std::vector<std::string>{"doubled", "sum 3"}));
    EXPECT_EQ(seen, std::vector<int>{3});

    // A state equal to the current one changes nothing.
    log.lines.clear();
    c.notifier(counter)->set(1);
    EXPECT_TRUE(log.lines.empty());
}

TEST(Container, UnobservedDirtyEntryRebuildsLazilyOnRead) {
    ManualScheduler scheduler;
    int builds = 0;
    NotifierProvider<Counter> counter("counter", Lifetime::keepAlive);
    Provider<int> plusOne("plusOne", Lifetime::keepAlive, [&](Ref& ref) {
        ++builds;
        return ref.watch(counter) + 1;
    });
    Container c({}, &scheduler);
    EXPECT_EQ(c.read(plusOne), 1);
    c.notifier(counter)->set(5);
    c.notifier(counter)->set(6);
    // Nobody listens to plusOne, so the two changes only mark it as out of date. The next read
    // builds it once from the latest value, 6 + 1 = 7, and the 5 in between is never used.
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(c.read(plusOne), 7);
    EXPECT_EQ(builds, 2);
}

TEST(Container, AutoDisposeReleasesWhenLastObserverLeavesAndStartsAfresh) {
    ManualScheduler scheduler;
    int builds = 0;
    int disposals = 0;
    NotifierProvider<Counter> counter("counter", Lifetime::autoDispose, [&] {
        ++builds;
        return std::make_shared<Counter>();
    });
    Container c({}, &scheduler);
    {
        // The subscription ends with the block, which makes the entry due for release but does not
        // release it yet.
        auto sub = c.listen(counter, [](auto&, auto&) {});
        c.notifier(counter)->set(4);
        EXPECT_EQ(c.read(counter), 4);
    }
    // Released only after the current turn: an observer that comes back at once keeps it.
    auto again = c.listen(counter, [](auto&, auto&) {});
    scheduler.runDue();
    // The new observer arrived before the scheduler ran, so the entry and its 4 are still there. A
    // fresh entry would read 0.
    EXPECT_EQ(c.read(counter), 4);
    again.close();
    scheduler.runDue();
    EXPECT_FALSE(c.exists(counter));
    // Reading a released entry builds it again from a new notifier, hence the start value 0 and
    // the second build.
    EXPECT_EQ(c.read(counter), 0);
    EXPECT_EQ(builds, 2);
    (void)disposals;
}

TEST(Container, DisposeDelayKeepsStateInsideTheDelayOnly) {
    ManualScheduler scheduler;
    int disposed = 0;
    QStringList observers;
    class Overview : public Notifier<int> {
    public:
        Overview(int* disposed, QStringList* observers) : _disposed(disposed), _observers(observers) {}
        int build(Ref& ref) override {
            // Postpones the release that would otherwise follow when the last observer leaves. The
            // callbacks below are registered by each build and belong to that build only.
            ref.disposeDelay(15s);
            // The callbacks copy the pointers and do not capture this, so they do not depend on
            // the notifier being alive when they run.
            ref.onDispose([d = _disposed] { ++*d; });
            ref.onCancel([o = _observers] { *o << QStringLiteral("left"); });
            ref.onResume([o = _observers] { *o << QStringLiteral("back"); });
            return 0;
        }
        int* _disposed;
        QStringList* _observers;
    };
    NotifierProvider<Overview> overview("overview", Lifetime::autoDispose,
                                        [&] { return std::make_shared<Overview>(&disposed, &observers); });
    Container c({}, &scheduler);

    auto sub = c.listen(overview, [](auto&, auto&) {});
    c.notifier(overview)->setState(7);
    sub.close();
    // The very first observer already counts as a resume, which is why the list starts with
    // "back".
    EXPECT_EQ(observers, (QStringList{QStringLiteral("back"), QStringLiteral("left")}));
    scheduler.advance(14s);
    // Comes back inside the delay: same state, and the pending release is cancelled.
    auto back = c.listen(overview, [](auto&, auto&) {});
    EXPECT_EQ(observers, (QStringList{QStringLiteral("back"), QStringLiteral("left"), QStringLiteral("back")}));
    EXPECT_EQ(c.read(overview), 7);
    // Twice the delay passes while the entry is observed. If the release from the first departure
    // were still pending, it would strike here.
    scheduler.advance(30s);
    EXPECT_TRUE(c.exists(overview));
    back.close();
    // The delay starts anew with this departure, and one millisecond more than 15 seconds is
    // enough to release the entry.
    scheduler.advance(15s + 1ms);
    EXPECT_FALSE(c.exists(overview));
    EXPECT_EQ(disposed, 1);
    // The four events are "back", "left", "back" and "left": closing counts as leaving at once,
    // before the delay runs out.
    EXPECT_EQ(observers.size(), 4);
    EXPECT_EQ(c.read(overview), 0);
}

TEST(Container, ListenerMayUnsubscribeItselfAndOthersMayChangeStateWhileNotified) {
    ManualScheduler scheduler;
    NotifierProvider<Counter> a("a", Lifetime::keepAlive);
    NotifierProvider<Counter> b("b", Lifetime::keepAlive);
    Container c({}, &scheduler);
    std::vector<int> first;
    std::vector<int> second;
    // Declared before the listen call, so the callback can name the subscription that it closes.
    Subscription self;
    self = c.listen(a, [&](const std::optional<int>&, const int& v) {
        first.push_back(v);
        // The callback goes on after closing itself and still uses its captures, so the container
        // must keep it alive until it returns.
        self.close();
        c.notifier(b)->set(v * 10);  // re-entrant change of another entry
    });
    auto other = c.listen(a, [&](const std::optional<int>&, const int& v) { second.push_back(v); });
    std::vector<int> bSeen;
    auto bSub = c.listen(b, [&](const std::optional<int>&, const int& v) { bSeen.push_back(v); });

    c.notifier(a)->set(1);
    c.notifier(a)->set(2);
    // On the first change this listener records 1, closes itself and sets b to 10. The second
    // listener must still be told of that change, and it alone hears of the 2, so b is not changed
    // again.
    EXPECT_EQ(first, std::vector<int>{1});
    EXPECT_EQ(second, (std::vector<int>{1, 2}));
    EXPECT_EQ(bSeen, std::vector<int>{10});
}

TEST(Container, ListenWithImmediateDeliveryGivesCurrentValueFirst) {
    ManualScheduler scheduler;
    NotifierProvider<Counter> a("a", Lifetime::keepAlive);
    Container c({}, &scheduler);
    c.notifier(a)->set(3);
    std::vector<std::pair<std::optional<int>, int>> seen;
    // The last argument asks for an immediate call with the current value. That call has no
    // previous value, which sets it apart from a real change.
    auto sub = c.listen(a, [&](const std::optional<int>& p, const int& v) { seen.emplace_back(p, v); }, true);
    c.notifier(a)->set(4);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, std::nullopt);
    EXPECT_EQ(seen[0].second, 3);
    EXPECT_EQ(seen[1].first, std::optional<int>(3));
    EXPECT_EQ(seen[1].second, 4);
}

TEST(Container, FailingBuilderGivesErrorStateAndOverrideReplacesIt) {
    ManualScheduler scheduler;
    // The return type has to be written out, because a body that only throws would be deduced as
    // void.
    Provider<QString> environment("environmentProvider", Lifetime::keepAlive,
                                  [](Ref&) -> QString { throw std::logic_error("override environmentProvider"); });
    {
        Container c({}, &scheduler);
        try {
            // Creating the container does not run the builder. The read does, and it passes the
            // builder's error on with its type and text.
            c.read(environment);
            FAIL() << "expected the builder's error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "override environmentProvider");
        }
    }
    // With the override in place the throwing builder is not used.
    Container c({environment.overrideWithValue(QStringLiteral("prod"))}, &scheduler);
    EXPECT_EQ(c.read(environment), QStringLiteral("prod"));
}

TEST(Container, DisposalRunsDependentsFirstAndObserverSeesLifecycle) {
    ManualScheduler scheduler;
    std::vector<std::string> order;
    Provider<int> base("base", Lifetime::keepAlive, [&](Ref& ref) {
        ref.onDispose([&] { order.push_back("base"); });
        return 1;
    });
    Provider<int> top("top", Lifetime::keepAlive, [&](Ref& ref) {
        ref.onDispose([&] { order.push_back("top"); });
        return ref.watch(base) + 1;
    });
    RecordingObserver observer;
    {
        Container c({}, &scheduler);
        c.addObserver(&observer);
        // Reading top runs its builder, which watches base and so builds it first. That is why the
        // observer sees "add base" before "add top".
        EXPECT_EQ(c.read(top), 2);
    }
    // Disposal runs the other way round, so a dependent can clean up while what it depends on
    // still exists.
    EXPECT_EQ(order, (std::vector<std::string>{"top", "base"}));
    EXPECT_EQ(observer.events, (std::vector<QString>{"add base 1", "add top 2", "dispose top", "dispose base"}));
}

TEST(Container, RebuildRunsPreviousDisposeCallbacksAndObserverSeesUpdate) {
    ManualScheduler scheduler;
    int cleanups = 0;
    NotifierProvider<Counter> counter("counter", Lifetime::keepAlive);
    Provider<int> watcher("watcher", Lifetime::keepAlive, [&](Ref& ref) {
        ref.onDispose([&] { ++cleanups; });
        return ref.watch(counter);
    });
    RecordingObserver observer;
    Container c({}, &scheduler);
    c.addObserver(&observer);
    // The subscription makes the rebuild happen at the change itself. Without it the entry would
    // wait for the next read.
    auto sub = c.listen(watcher, [](auto&, auto&) {});
    c.notifier(counter)->set(2);
    // Only the clean-up of the first build has run. The one registered by the rebuild waits for
    // the next rebuild or the end of the container.
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(observer.events.back(), QStringLiteral("update watcher 0->2"));
}

namespace {
// Kept outside the struct, so copies of a value share one count and the count takes no part in the
// comparison.
int describedTimes = 0;

// A value whose text form counts how often it is made.
struct Described {
    int value = 0;
    // Needed to tell a new state from an equal one, which would change nothing.
    bool operator==(const Described&) const = default;
    QString toString() const {
        ++describedTimes;
        return QString::number(value);
    }
};

class DescribedHolder : public Notifier<Described> {
public:
    Described build(Ref&) override { return {}; }
};

// Counts what it sees without asking for the texts.
class CountingObserver : public ProviderObserver {
public:
    int seen = 0;
    void didAddProvider(const ProviderBase&, const ValueText&, Container&) override { ++seen; }
    void didUpdateProvider(const ProviderBase&, const ValueText&, const ValueText&, Container&) override { ++seen; }
    void didDisposeProvider(const ProviderBase&, Container&) override { ++seen; }
};
}  // namespace

TEST(Container, ValueTextsAreMadeOnlyWhenAnObserverAsksForThem) {
    ManualScheduler scheduler;
    NotifierProvider<DescribedHolder> holder("described", Lifetime::keepAlive);
    CountingObserver counting;
    RecordingObserver recording;
    Container c({}, &scheduler);
    c.addObserver(&counting);
    c.notifier(holder)->setState(Described{1});
    // Asking for the notifier builds the entry, which is one add, and the new state is one update.
    EXPECT_EQ(counting.seen, 2);
    EXPECT_EQ(describedTimes, 0);

    c.addObserver(&recording);
    c.notifier(holder)->setState(Described{2});
    EXPECT_EQ(recording.events, std::vector<QString>{QStringLiteral("update described 1->2")});
    // One text for the old value and one for the new, both asked for by the recording observer.
    // The counting observer sees the same update and adds none.
    EXPECT_EQ(describedTimes, 2);
}

TEST(Container, FamilyGivesOneEntryPerArgument) {
    ManualScheduler scheduler;
    int builds = 0;
    Family<Provider<QString>, int> names([&](const int& id) {
        // The argument is captured by value because the builder runs later, on the first read,
        // when the reference may be gone.
        return std::make_unique<Provider<QString>>("name", Lifetime::keepAlive, [&builds, id](Ref&) {
            ++builds;
            return QStringLiteral("profile %1").arg(id);
        });
    });
    Container c({}, &scheduler);
    EXPECT_EQ(c.read(names(1)), QStringLiteral("profile 1"));
    EXPECT_EQ(c.read(names(2)), QStringLiteral("profile 2"));
    // The same argument must lead to the same entry, so this third read adds no build.
    EXPECT_EQ(c.read(names(1)), QStringLiteral("profile 1"));
    EXPECT_EQ(builds, 2);
}

TEST(Container, InvalidateRebuildsObservedEntryAtOnce) {
    ManualScheduler scheduler;
    int builds = 0;
    // Each build returns a new number, so the rebuild is a real change. An equal value would not
    // reach the listener.
    Provider<int> p("p", Lifetime::keepAlive, [&](Ref&) { return ++builds; });
    Container c({}, &scheduler);
    std::vector<int> seen;
    auto sub = c.listen(p, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    c.invalidate(p);
    // Listening made the first build without delivering its 1. Invalidating builds again at once,
    // and the listener gets 2.
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(Container, ViewSubscriptionEndsWithTheWidget) {
    ManualScheduler scheduler;
    NotifierProvider<Counter> counter("counter", Lifetime::autoDispose);
    Container c({}, &scheduler);
    std::vector<int> seen;
    auto* widget = new QWidget();
    observe(widget, c, counter, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    c.notifier(counter)->set(1);
    // Deleting the widget closes the subscription. The entry is then released like any other, when
    // the scheduler next runs.
    delete widget;
    scheduler.runDue();
    EXPECT_FALSE(c.exists(counter));
    // The 0 is there because observe delivers the current value at once, before the first change.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

// ---- asynchronous entries ----------------------------------------------------------------------

namespace {
QCoro::Task<int> valueLater(int v) {
    // The pause makes the coroutine really suspend, so the entry has to show its loading state
    // first.
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await pause;
    co_return v;
}
}  // namespace

TEST(AsyncEntries, FutureProviderGoesFromLoadingToDataAndKeepsPreviousOnRebuild) {
    NotifierProvider<Counter> counter("counter", Lifetime::keepAlive);
    // The watch is evaluated before the coroutine is entered, so the dependency on the counter is
    // registered during the build and not after the pause.
    FutureProvider<int> later("later", Lifetime::keepAlive, [&](Ref& ref) { return valueLater(ref.watch(counter) + 100); });
    // No manual scheduler here: the pause runs in real time, and the test waits for the state that
    // it needs.
    Container c;
    std::vector<QString> states;
    auto sub = c.listen(later, [&](const auto&, const AsyncValue<int>& v) { states.push_back(v.toString()); }, true);
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return c.read(later).isData(); }));
    c.notifier(counter)->set(1);
    // The change starts a new build at once, so the entry is loading again although it already had
    // data.
    EXPECT_TRUE(c.read(later).isLoading());
    ASSERT_NE(c.read(later).valueOrNull(), nullptr);
    EXPECT_EQ(*c.read(later).valueOrNull(), 100);  // previous data kept while loading
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return c.read(later).isData(); }));
    EXPECT_EQ(c.read(later).requireValue(), 101);
    // The immediate delivery of the listen call is what puts the loading state first in the list.
    EXPECT_EQ(states.front(), QStringLiteral("AsyncLoading<int>()"));
    EXPECT_EQ(states.back(), QStringLiteral("AsyncData<int>(value: 101)"));
}

TEST(AsyncEntries, FailingAsyncBuildGivesErrorAndFutureThrows) {
    FutureProvider<int> failing("failing", Lifetime::keepAlive, [](Ref&) -> QCoro::Task<int> {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await pause;
        throw std::runtime_error("boom");
    });
    Container c;
    bool threw = false;
    bool done = false;
    // The closure must outlive the coroutine: it holds the captured references.
    auto body = [&]() -> QCoro::Task<> {
        try {
            auto waiting = future(c, failing);
            co_await waiting;
        } catch (const std::runtime_error& e) {
            threw = std::string(e.what()) == "boom";
        }
        // Set whether or not the error came, so that the wait below ends and a missing error shows
        // up as threw being false.
        done = true;
    };
    // The coroutine starts running with the call and goes on after its task object is dropped, so
    // done is the only sign that it has finished.
    body();
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return done; }));
    EXPECT_TRUE(threw);
    ASSERT_TRUE(c.read(failing).hasError());
    EXPECT_EQ(c.read(failing).errorOrNull()->message, QStringLiteral("boom"));
}

TEST(AsyncEntries, StreamProviderReplaysLatestAndIgnoresPushesAfterRelease) {
    ManualScheduler scheduler;
    // A copy of the sink is kept here so that the test can act as the source, even after the entry
    // is gone.
    std::optional<StreamSink<int>> sink;
    StreamProvider<int> stream("stream", Lifetime::autoDispose, [&](Ref&, StreamSink<int> s) { sink = s; });
    Container c({}, &scheduler);
    {
        auto sub = c.listen(stream, [](auto&, auto&) {});
        EXPECT_TRUE(c.read(stream).isLoading());
        sink->add(1);
        sink->add(2);
        // Two values were pushed before this read, and the entry holds only the latest one.
        EXPECT_EQ(c.read(stream).requireValue(), 2);
    }
    scheduler.runDue();
    EXPECT_FALSE(c.exists(stream));
    sink->add(3);  // the source outlived the entry: nothing happens
    EXPECT_FALSE(c.exists(stream));
}
