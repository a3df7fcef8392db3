// The core service's way of raising the restart signal.

#include "support/log_capture.h"
#include "tavrikcore/core_restart_raiser.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo::test {
namespace {

TEST(CoreRestartRaiserTest, RaisesAndNeverFailsTheCaller) {
    LogCapture logs;
    const log::Logger logger(QStringLiteral("TavrikCoreService"));
    int raised = 0;
    // The counter is read right after raise() returns, so the callback has to run within the call
    // and not later.
    CoreRestartRaiser({[&] { ++raised; }}, logger).raise();
    EXPECT_EQ(raised, 1);
    CoreRestartRaiser({}, logger).raise();  // nothing to raise

    EXPECT_NO_THROW(CoreRestartRaiser([]() -> void { throw std::runtime_error("no container"); }, logger).raise());
    // The capture covers the whole test, so a single record also proves that the successful raise
    // and the one without a callback logged nothing.
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records().front().message, QStringLiteral("failed to raise the restart signal"));
    EXPECT_EQ(logs.records().front().level, log::Level::Error);
    EXPECT_TRUE(logs.anyContains(QStringLiteral("no container")));
}

}  // namespace
}  // namespace zarvo::test
