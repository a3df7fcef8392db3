#include "utils/detached_task.h"

#include "core/state/async_value.h"

#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo {
namespace {

QCoro::Task<int> failAfterPause(bool pauseFirst) {
    if (pauseFirst) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await pause;
    }
    throw std::runtime_error("lost on the way");
}

QCoro::Task<> succeedAfterPause(bool* done) {
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await pause;
    *done = true;
}

class DetachedTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDetachedErrorHandler([this](std::exception_ptr e) { errors << state::exceptionText(e); });
    }
    void TearDown() override { setDetachedErrorHandler({}); }
    QStringList errors;
};

TEST_F(DetachedTaskTest, AnExceptionOfAnUnawaitedTaskReachesTheHandler) {
    for (const bool pauseFirst : {false, true}) {
        errors.clear();
        startDetached(failAfterPause(pauseFirst));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 2000)) << pauseFirst;
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("lost on the way"))) << errors[0].toStdString();
    }
}

TEST_F(DetachedTaskTest, ATaskThatSucceedsRunsToItsEndWithoutAReport) {
    bool done = false;
    startDetached(succeedAfterPause(&done));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace zarvo
