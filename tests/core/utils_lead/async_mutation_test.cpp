#include "utils/async_mutation.h"
#include "support/test_env.h"

#include <QObject>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
QCoro::Task<void> failLater() {
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await pause;
    throw std::runtime_error("no route");
}
QCoro::Task<void> succeedLater() {
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await pause;
}
}  // namespace

TEST(AsyncMutationTest, TextForms) {
    EXPECT_EQ(AsyncMutation::idle().toString(), QStringLiteral("AsyncMutation.idle()"));
    EXPECT_EQ(AsyncMutation::inProgress().toString(), QStringLiteral("AsyncMutation.inProgress()"));
    EXPECT_EQ(AsyncMutation::success().toString(), QStringLiteral("AsyncMutation.success()"));
    state::AsyncError e;
    e.message = QStringLiteral("bad");
    e.stackTrace = QStringLiteral("#0");
    EXPECT_EQ(AsyncMutation::fail(e).toString(), QStringLiteral("AsyncMutation.fail(error: bad, stackTrace: #0)"));
}

TEST(AsyncMutationTest, FailureCallsCallbackOnceAndAgainWhenReplaced) {
    QObject view;
    std::vector<QString> states;
    std::vector<QString> failures;
    auto* m = useMutation(&view, {}, [&](const state::AsyncError& e) { failures.push_back(QStringLiteral("first ") + e.message); });
    QObject::connect(m, &MutationController::stateChanged, [&] { states.push_back(m->state().toString()); });
    EXPECT_TRUE(m->state().isIdle());

    m->setFuture(failLater());
    EXPECT_TRUE(m->state().isInProgress());
    ASSERT_TRUE(test::waitUntil([&] { return !failures.empty(); }));
    test::drainEvents();
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("first no route")});
    EXPECT_TRUE(m->state().failure() != nullptr);

    m->setOnFailure([&](const state::AsyncError& e) { failures.push_back(QStringLiteral("second ") + e.message); });
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures[1], QStringLiteral("second no route"));
    EXPECT_EQ(states.front(), QStringLiteral("AsyncMutation.inProgress()"));
}

TEST(AsyncMutationTest, SuccessAndANewActionStartsOver) {
    QObject view;
    int successes = 0;
    auto* m = useMutation(&view, [&] { ++successes; });
    m->setFuture(succeedLater());
    ASSERT_TRUE(test::waitUntil([&] { return successes == 1; }));
    EXPECT_TRUE(m->state().isSuccess());
    m->setFuture(succeedLater());
    EXPECT_TRUE(m->state().isInProgress());
    ASSERT_TRUE(test::waitUntil([&] { return successes == 2; }));
}

TEST(AsyncMutationTest, ViewDyingWhileActionRunsIsHarmless) {
    bool finished = false;
    {
        QObject view;
        auto* m = useMutation(&view, [&] { finished = true; });
        m->setFuture(succeedLater());
    }
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_FALSE(finished);
}
