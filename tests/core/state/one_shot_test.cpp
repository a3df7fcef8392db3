#include "core/state/one_shot.h"

#include "support/test_env.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zarvo::state {
namespace {

// What one waiter got from a slot.
struct Seen {
    std::optional<int> value;
    std::optional<std::string> error;
    bool done = false;
};

QCoro::Task<> record(OneShot<int> slot, Seen* seen) {
    try {
        int& value = co_await slot;
        seen->value = value;
    } catch (const std::exception& e) {
        seen->error = e.what();
    }
    seen->done = true;
}

TEST(OneShot, AFilledSlotGoesOnAtOnceAndKeepsItsFirstValue) {
    OneShot<int> slot;
    EXPECT_TRUE(slot.set(7));
    EXPECT_FALSE(slot.set(8));
    EXPECT_FALSE(slot.fail(std::make_exception_ptr(std::runtime_error("late"))));
    Seen seen;
    auto task = record(slot, &seen);
    EXPECT_TRUE(seen.done);  // no turn of the event loop in between
    EXPECT_EQ(seen.value, 7);
}

TEST(OneShot, EveryWaiterResumesOnALaterTurnNeverInsideTheFiller) {
    struct Case {
        const char* name;
        bool fail;
    };
    for (const Case& c : {Case{"value", false}, Case{"error", true}}) {
        SCOPED_TRACE(c.name);
        OneShot<int> slot;
        std::array<Seen, 3> seen;
        std::vector<QCoro::Task<>> tasks;
        for (auto& s : seen) tasks.push_back(record(slot, &s));
        if (c.fail)
            slot.fail(std::make_exception_ptr(std::runtime_error("gone")));
        else
            slot.set(5);
        for (const auto& s : seen) EXPECT_FALSE(s.done);
        ASSERT_TRUE(test::waitUntil([&] { return std::ranges::all_of(seen, &Seen::done); }));
        for (const auto& s : seen) {
            EXPECT_EQ(s.value, c.fail ? std::nullopt : std::optional<int>(5));
            EXPECT_EQ(s.error, c.fail ? std::optional<std::string>("gone") : std::nullopt);
        }
    }
}

TEST(OneShot, AWaiterKeepsTheSlotAfterTheFillerAndItsOwnTaskAreGone) {
    Seen seen;
    {
        OneShot<int> slot;
        auto task = record(slot, &seen);
        slot.set(3);
    }  // the filler's copy and the waiting task are dropped before the waiter resumes
    EXPECT_FALSE(seen.done);
    ASSERT_TRUE(test::waitUntil([&] { return seen.done; }));
    EXPECT_EQ(seen.value, 3);
}

TEST(OneShot, AVoidSlotFilledFromASignalResumesAfterTheSenderIsGone) {
    OneShot<> closed;
    auto* sender = new QObject();
    QObject::connect(sender, &QObject::destroyed, [closed] { closed.set(); });
    bool resumed = false;
    auto wait = [](OneShot<> slot, bool* resumed) -> QCoro::Task<> {
        co_await slot;
        *resumed = true;
    };
    auto task = wait(closed, &resumed);
    delete sender;
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(test::waitUntil([&] { return resumed; }));
}

}  // namespace
}  // namespace zarvo::state
