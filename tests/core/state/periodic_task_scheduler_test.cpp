// The periodic task scheduler on a hand-moved clock.

#include "core/state/periodic_task_scheduler.h"

#include "core/state/one_shot.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::state {
namespace {

using namespace std::chrono_literals;

// A task whose runs are counted and which ends (or fails) only when told.
struct ControlledTask {
    int started = 0;
    int finished = 0;
    std::vector<std::function<void()>> pending;
    bool fail = false;
    // The cancel token each run was given, in the order the runs started.
    std::vector<CancelToken> tokens;

    PeriodicTaskScheduler::Task task() {
        return [this](CancelToken cancel) -> QCoro::Task<> {
            tokens.push_back(cancel);
            return run(this);
        };
    }
    static QCoro::Task<> run(ControlledTask* self) {
        ++self->started;
        state::OneShot<> done;
        self->pending.push_back([done] { done.set(); });
        co_await done;
        ++self->finished;
        if (self->fail) throw std::runtime_error("run failed");
    }
    // Ends every run still going and lets the event loop resume them.
    void finishAll() {
        const auto triggers = std::exchange(pending, {});
        const int target = finished + int(triggers.size());
        for (const auto& t : triggers) t();
        test::waitUntil([&] { return finished >= target; });
        test::drainEvents();
    }
};

class PeriodicTaskSchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<PeriodicTaskScheduler> make() {
        PeriodicTaskSettings settings;
        settings.name = QStringLiteral("test worker");
        return std::make_shared<PeriodicTaskScheduler>(clock, settings, work.task());
    }
    state::ManualScheduler clock;
    ControlledTask work;
};

TEST_F(PeriodicTaskSchedulerTest, RunsAtOnceThenEvery900SecondsFromTheStartOfAFinishedRun) {
    auto scheduler = make();
    scheduler->start();
    EXPECT_EQ(work.started, 1);
    clock.advance(100s);
    work.finishAll();
    clock.advance(799s);  // 899 s after the first start
    EXPECT_EQ(work.started, 1);
    clock.advance(451s);  // checks come every 450 s after the run ended
    EXPECT_EQ(work.started, 2);
    work.finishAll();
}

TEST_F(PeriodicTaskSchedulerTest, AFailedRunIsRetriedAfter300Seconds) {
    test::LogCapture logs;
    auto scheduler = make();
    work.fail = true;
    scheduler->start();
    work.finishAll();
    EXPECT_TRUE(logs.anyContains(QStringLiteral("[test worker] run failed")));
    work.fail = false;
    clock.advance(299s);
    EXPECT_EQ(work.started, 1);
    clock.advance(1s);
    EXPECT_EQ(work.started, 2);
    work.finishAll();
}

TEST_F(PeriodicTaskSchedulerTest, ARunPastItsTimeLimitIsAbandonedAndItsOutcomeDropped) {
    auto scheduler = make();
    scheduler->start();
    EXPECT_TRUE(scheduler->trigger() == false);  // running for less than 300 s: ignored
    EXPECT_EQ(work.started, 1);
    EXPECT_FALSE(work.tokens[0].isCancelled());
    clock.advance(300s);
    EXPECT_FALSE(scheduler->running());  // abandoned, counted as failed, and its work told to stop
    EXPECT_TRUE(work.tokens[0].isCancelled());
    clock.advance(300s);  // retried 300 s after the abandoned run began... at the next check
    EXPECT_EQ(work.started, 2);
    EXPECT_FALSE(work.tokens[1].isCancelled());
    work.finishAll();  // both runs end now; the first one's outcome changes nothing
    EXPECT_FALSE(scheduler->running());
    EXPECT_TRUE(scheduler->trigger());
    EXPECT_EQ(work.started, 3);
    // Stopping gives up the run that is going.
    scheduler->stop();
    EXPECT_TRUE(work.tokens[2].isCancelled());
    work.finishAll();
}

TEST_F(PeriodicTaskSchedulerTest, StoppedOrNotStartedMeansNoRuns) {
    auto scheduler = make();
    EXPECT_FALSE(scheduler->trigger());
    clock.advance(3600s);
    EXPECT_EQ(work.started, 0);
    scheduler->start();
    EXPECT_EQ(work.started, 1);
    scheduler->stop();
    work.finishAll();
    clock.advance(10h);
    EXPECT_EQ(work.started, 1);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace zarvo::state
