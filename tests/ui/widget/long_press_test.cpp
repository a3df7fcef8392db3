// A press held down: it fires once when it lasts the hold time, and never after a release, a move
// away or the end of its owner. Time is stepped on a manual scheduler.

#include "ui/widget/long_press.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::ui {
namespace {

using namespace std::chrono_literals;

TEST(LongPress, AHeldPressFiresOnceAndAnEarlierEndDoesNot) {
    state::ManualScheduler clock;
    int held = 0;
    LongPress press([&] { ++held; }, 500ms, clock);

    press.press();
    clock.advance(499ms);
    EXPECT_EQ(held, 0);
    EXPECT_TRUE(press.pending());
    clock.advance(1ms);
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(press.fired());
    EXPECT_FALSE(press.pending());
    clock.advance(5s);
    EXPECT_EQ(held, 1) << "once per press";
    press.cancel();
    EXPECT_TRUE(press.fired()) << "a release after the hold still knows it fired";

    // Released before the time: nothing, and the next press starts the hold again.
    press.press();
    EXPECT_FALSE(press.fired());
    clock.advance(300ms);
    press.cancel();
    clock.advance(1s);
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(press.fired());
    press.press();
    clock.advance(300ms);
    press.press();  // a second press starts the time over
    clock.advance(300ms);
    EXPECT_EQ(held, 1);
    clock.advance(200ms);
    EXPECT_EQ(held, 2);
    press.reset();
    EXPECT_FALSE(press.fired());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(LongPress, AMoveOfTheDragDistanceEndsTheHoldAndASmallerOneDoesNot) {
    state::ManualScheduler clock;
    int held = 0;
    LongPress press([&] { ++held; }, 500ms, clock);
    const int far = QApplication::startDragDistance();

    press.press({100, 100});
    press.moveTo({100 + far - 1, 100});
    clock.advance(500ms);
    EXPECT_EQ(held, 1);

    press.press({100, 100});
    press.moveTo({100, 100 - far});
    EXPECT_FALSE(press.pending());
    clock.advance(1s);
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(press.fired());
}

TEST(LongPress, AHoldRefusedIsNoFiredPressAndAnOwnerGoneCancelsIt) {
    state::ManualScheduler clock;
    bool take = false;
    int held = 0;
    LongPress refusing(std::function<bool()>([&] { ++held; return take; }), 500ms, clock);
    refusing.press();
    clock.advance(500ms);
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(refusing.fired()) << "the press goes on as a tap";

    auto owned = std::make_unique<LongPress>([&] { ++held; }, 500ms, clock);
    owned->press();
    owned.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(1s);
    EXPECT_EQ(held, 1);

    // The owner may go from inside its own hold.
    owned = std::make_unique<LongPress>([&] { ++held; owned.reset(); }, 500ms, clock);
    owned->press();
    clock.advance(500ms);
    EXPECT_EQ(held, 2);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace zarvo::ui
