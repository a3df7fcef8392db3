#include "core/state/sleep.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::state {
namespace {

QCoro::Task<> sleepThenMark(Scheduler& scheduler, std::chrono::milliseconds delay, bool* woke) {
    auto sleeping = sleepFor(scheduler, delay);
    co_await sleeping;
    *woke = true;
}

// The sleep follows the scheduler's clock only: no real time passes in the test.
TEST(SchedulerSleep, GoesOnWhenTheSchedulersClockReachesTheDelayAndNotBefore) {
    ManualScheduler scheduler;
    bool woke = false;
    auto task = sleepThenMark(scheduler, std::chrono::milliseconds(600), &woke);
    scheduler.advance(std::chrono::milliseconds(599));
    test::drainEvents();
    EXPECT_FALSE(woke);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::waitUntil([&] { return woke; }));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace zarvo::state
