// Work handed to the main thread from other threads: run in order, and a flood of it leaves the
// event loop turns for its timers.

#include "support/test_env.h"
#include "tavrikcore/grpc/main_thread.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zarvo::test {
namespace {

TEST(MainThreadHandOver, RunsInOrderAndLeavesTurnsToTimersDuringAFlood) {
    constexpr int kItems = 2000;
    std::vector<int> ran;
    const auto mainThread = std::this_thread::get_id();
    bool allOnTheMainThread = true;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i)
            postToMainThread([&, i] {
                allOnTheMainThread = allOnTheMainThread && std::this_thread::get_id() == mainThread;
                ran.push_back(i);
                QElapsedTimer busy;  // each item takes a while: the whole flood about 100 ms
                busy.start();
                while (busy.nsecsElapsed() < 50'000) {}
            });
    });
    producer.join();
    // A timer due while the flood waits: it fires between items, not after all of them.
    int ranWhenTheTimerFired = -1;
    QTimer::singleShot(1, [&] { ranWhenTheTimerFired = int(ran.size()); });
    ASSERT_TRUE(waitUntil([&] { return int(ran.size()) == kItems && ranWhenTheTimerFired >= 0; }));
    EXPECT_TRUE(allOnTheMainThread);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(ran[std::size_t(i)], i);
    EXPECT_LT(ranWhenTheTimerFired, kItems);
}

}  // namespace
}  // namespace zarvo::test
