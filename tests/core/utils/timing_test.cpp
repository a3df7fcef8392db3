#include "utils/callback_debouncer.h"
#include "utils/throttler.h"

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

}  // namespace
}  // namespace zarvo
