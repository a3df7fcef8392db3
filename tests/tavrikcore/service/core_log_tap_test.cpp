// The core service's log tap: the buffer it feeds and the lines it writes to the app's log.

#include "support/log_capture.h"
#include "tavrikcore/core_log_tap.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo::test {
namespace {

tcore::LogMessage message(tcore::LogLevel level, const std::string& text) {
    tcore::LogMessage m;
    m.set_level(level);
    m.set_message(text);
    return m;
}

// Sends one two-line message at each level. The buffer keeps the message whole, while the app's
// log gets one record for each line, at a level translated from the core's.
TEST(CoreLogTapTest, EachMessageGoesIntoTheBufferOnceAndIntoTheLogLineByLine) {
    LogCapture logs;
    auto tap = std::make_shared<CoreLogTap>(log::Logger(QStringLiteral("TavrikCoreService")));
    std::vector<CoreLogView> published;
    auto follower = tap->stream().listen([&](const CoreLogView& view) { published.push_back(view); });

    // The core's INFO is only Debug in the app's log, FATAL shares Error, and a number without a
    // name, such as 42, falls back to Debug.
    const struct {
        tcore::LogLevel level;
        log::Level expected;
    } table[] = {
        {tcore::TRACE, log::Level::Debug},     {tcore::DEBUG, log::Level::Debug}, {tcore::INFO, log::Level::Debug},
        {tcore::WARNING, log::Level::Warning}, {tcore::ERROR, log::Level::Error}, {tcore::FATAL, log::Level::Error},
        {static_cast<tcore::LogLevel>(42), log::Level::Debug},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.level);
        // Drops the records of the previous row, so that front() below belongs to the current one.
        logs.clear();
        tap->received(message(row.level, "first\nsecond"));
        ASSERT_EQ(logs.messages(QStringLiteral("TavrikCoreService")), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(logs.records().front().level, row.expected);
    }
    // Seven messages give seven entries, although they were written as fourteen log lines.
    ASSERT_EQ(tap->messages()->size(), std::size(table));
    EXPECT_EQ(tap->messages()->back().message(), "first\nsecond");
    // The empty buffer comes first, then every publication is the buffer itself; clearing empties
    // it in place and publishes nothing.
    ASSERT_EQ(published.size(), std::size(table) + 1);
    // Compares addresses, not contents: followers share one buffer and see later changes through
    // the view they already hold.
    EXPECT_EQ(published.back().get(), tap->messages().get());
    tap->clear();
    EXPECT_TRUE(published.back()->empty());
    EXPECT_EQ(published.size(), std::size(table) + 1);

    // Sends 301 messages, m0 to m300, into the buffer just cleared. The oldest one makes room, so
    // m1 to m300 remain.
    for (int i = 0; i <= 300; ++i) tap->received(message(tcore::INFO, "m" + std::to_string(i)));
    ASSERT_EQ(tap->messages()->size(), CoreLogBuffer::kLimit);
    EXPECT_EQ(tap->messages()->front().message(), "m1");
}

TEST(CoreLogTapTest, AtTheAppLogsUsualLevelOnlyTheCoresWarningsAndErrorsAreWritten) {
    LogCapture logs;
    // Info lies above Debug, the level that the core's TRACE, DEBUG and INFO are written at, so
    // those three are filtered out.
    log::LogRoot::setLevel(log::Level::Info);
    auto tap = std::make_shared<CoreLogTap>(log::Logger(QStringLiteral("TavrikCoreService")));
    for (const auto level : {tcore::TRACE, tcore::DEBUG, tcore::INFO, tcore::WARNING, tcore::ERROR})
        tap->received(message(level, tcore::LogLevel_Name(level) + "\nnext"));
    // "next" appears only after WARNING and ERROR: the further lines of a message are filtered by
    // the same level as its first line.
    EXPECT_EQ(logs.messages(QStringLiteral("TavrikCoreService")),
              (QStringList{QStringLiteral("WARNING"), QStringLiteral("next"), QStringLiteral("ERROR"), QStringLiteral("next")}));
    EXPECT_EQ(tap->messages()->size(), 5u) << "the buffer keeps every message";
}

TEST(CoreLogTapTest, ThePreferenceLevelAskedOfTheCore) {
    // The preference has one level more than the core is asked for, so fatal and panic both become
    // FATAL.
    const std::pair<LogLevel, tcore::LogLevel> table[] = {
        {LogLevel::trace, tcore::TRACE}, {LogLevel::debug, tcore::DEBUG}, {LogLevel::info, tcore::INFO},
        {LogLevel::warn, tcore::WARNING}, {LogLevel::error, tcore::ERROR}, {LogLevel::fatal, tcore::FATAL},
        {LogLevel::panic, tcore::FATAL},
    };
    for (const auto& [level, expected] : table) EXPECT_EQ(CoreLogTap::coreLevelOf(level), expected);
}

}  // namespace
}  // namespace zarvo::test
