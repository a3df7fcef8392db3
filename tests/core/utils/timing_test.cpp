#include "utils/callback_debouncer.h"
#include "utils/throttler.h"
#include "utils/with_timeout.h"

#include "support/test_env.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

TEST(Throttler, DropsCallsUpToAndIncludingTheIntervalAfterTheLastRun) {
    state::ManualScheduler clock;
    Throttler throttler(1000ms, clock);
    std::vector<qint64> runs;
    auto callAt = [&](qint64 ms) {
        clock.advance(std::chrono::milliseconds(ms - clock.nowMs()));
        throttler.call([&] { runs.push_back(clock.nowMs()); });
    };
    callAt(0);     // the first call runs
    callAt(500);   // dropped
    callAt(1000);  // dropped: the bound is included
    callAt(1200);  // runs
    callAt(2100);  // dropped: counted from the run at 1200, not from the dropped calls
    callAt(2201);  // runs
    EXPECT_EQ(runs, (std::vector<qint64>{0, 1200, 2201}));
}

TEST(Throttler, CountsFromTheEndOfTheRun) {
    state::ManualScheduler clock;
    Throttler throttler(1000ms, clock);
    int runs = 0;
    throttler.call([&] {
        ++runs;
        clock.advance(300ms);  // a slow callback
    });
    clock.advance(1000ms);
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    clock.advance(1ms);
    throttler.call([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(CallbackDebouncer, RunsOnlyTheLastCallbackOfABurstADelayAfterIt) {
    state::ManualScheduler clock;
    CallbackDebouncer debouncer(200ms, clock);
    std::vector<std::pair<int, qint64>> runs;
    debouncer.call([&] { runs.push_back({1, clock.nowMs()}); });
    clock.advance(100ms);
    debouncer.call([&] { runs.push_back({2, clock.nowMs()}); });
    clock.advance(150ms);
    debouncer.call([&] { runs.push_back({3, clock.nowMs()}); });
    clock.advance(199ms);
    EXPECT_TRUE(runs.empty());
    clock.advance(1ms);
    EXPECT_EQ(runs, (std::vector<std::pair<int, qint64>>{{3, 450}}));

    debouncer.call([&] { runs.push_back({4, clock.nowMs()}); });
    clock.advance(1000ms);
    EXPECT_EQ(runs.back(), (std::pair<int, qint64>{4, 650}));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(CallbackDebouncer, AWaitingCallbackDiesWithItsDebouncer) {
    state::ManualScheduler clock;
    bool ran = false;
    {
        CallbackDebouncer debouncer(200ms, clock);
        debouncer.call([&] { ran = true; });
    }
    clock.advance(1s);
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A value after `delay`, or the error "broken" when `value` is negative; counts its ends.
QCoro::Task<int> later(std::chrono::milliseconds delay, int value, int* ended) {
    auto sleeping = QCoro::sleepFor(delay);
    co_await sleeping;
    ++*ended;
    if (value < 0) throw std::runtime_error("broken");
    co_return value;
}

TEST(WithTimeout, GivesTheOutcomeInTimeOrTheTimeoutAndLetsTheWorkRunOn) {
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
        int value;
        const char* expected;
    };
    for (const Case& c : {Case{"value", 1ms, 4, "4"}, Case{"error", 1ms, -1, "broken"},
                          Case{"limit", 300ms, 4, "TimeoutException after 50ms: Future not completed"}}) {
        SCOPED_TRACE(c.name);
        int ended = 0;
        std::string outcome;
        auto run = [](Case c, int* ended, std::string* outcome) -> QCoro::Task<> {
            try {
                auto limited = withTimeout(later(c.delay, c.value, ended), 50ms);
                *outcome = std::to_string(co_await limited);
            } catch (const std::exception& e) {
                *outcome = e.what();
            }
        };
        auto task = run(c, &ended, &outcome);
        ASSERT_TRUE(test::waitUntil([&] { return !outcome.empty(); }));
        EXPECT_EQ(outcome, c.expected);
        ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }));
    }
}

}  // namespace
}  // namespace zarvo
