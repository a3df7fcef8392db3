// The log buffer, the status listener and the group streams of the core service.

#include "tavrikcore/service/service_fixture.h"
#include "tavrikcore/service/stream_collector.h"

namespace zarvo::test {
namespace {

// Copies the texts out in buffer order, so the result keeps its content when the buffer is cleared
// or gets more messages later.
std::vector<std::string> textsOf(const CoreLogList& messages) {
    std::vector<std::string> texts;
    for (const auto& m : messages) texts.push_back(m.message());
    return texts;
}

// Two watchLogs() calls must share one listener at the core, or the 301 pushed messages would
// reach the buffer twice.
TEST_F(CoreServiceTest, TheLogBufferKeepsThe300NewestMessagesEachOnce) {
    ASSERT_TRUE(setUpCore());
    auto watched = collect(service->watchLogs());
    // Following the log again on the one channel still leaves one log listener at the core.
    auto again = collect(service->watchLogs());
    // The lists are compared with their order. The status listener is there although this test
    // follows no status: setUpCore() leaves it open.
    EXPECT_EQ(service->listeners().keys(), (QStringList{QStringLiteral("bgStatusListener"), QStringLiteral("fgLogListener")}));
    ASSERT_TRUE(waitForLogListener());
    // The count at the core is polled, since a replaced listener may take a moment to disappear
    // there.
    EXPECT_TRUE(waitUntil([&] { return coreListeners("logs") == 1; }));
    // First of the two clearings that the last check of this test counts.
    service->clearLogs();

    // The bound is inclusive: i runs from 0 to 300, which gives 301 messages, m0 to m300. With
    // room for 300, m0 is dropped and m1 becomes the oldest.
    for (int i = 0; i <= 300; ++i) control({{"cmd", "pushLog"}, {"level", "INFO"}, {"message", "m" + std::to_string(i)}});
    // Waiting for the last message covers the earlier ones, as they are pushed in order. empty()
    // is asked first because back() needs an element.
    ASSERT_TRUE(waitUntil([&] { return !service->logBuffer()->empty() && service->logBuffer()->back().message() == "m300"; }));
    const auto texts = textsOf(*service->logBuffer());
    ASSERT_EQ(texts.size(), 300u);  // the 301st removed the first
    EXPECT_EQ(texts.front(), "m1");
    // m150 lies well inside the buffer, so a second listener appending the same messages would
    // show here as a count of 2.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "m150"), 1);

    // Every publication is the buffer itself; clearing it empties what listeners hold, silently.
    ASSERT_FALSE(watched->values.empty());
    // The number of publications is taken before the clearing, to prove below that clearing adds
    // none.
    const auto published = watched->values.size();
    // The pointers are compared, not the contents: listeners share the live buffer object. That is
    // why the value received earlier is empty after clearLogs().
    EXPECT_EQ(watched->values.back().get(), service->logBuffer().get());
    service->clearLogs();
    EXPECT_TRUE(watched->values.back()->empty());
    EXPECT_EQ(watched->values.size(), published);
    EXPECT_EQ(logs->count(QStringLiteral("clearing logs")), 2);
}

// A core message is split at its line breaks for the application log, while the log buffer keeps
// it whole. Core INFO is lowered to Debug, and FATAL is logged as Error.
TEST_F(CoreServiceTest, CoreLinesAreLoggedLineByLineAtTheMappedLevel) {
    ASSERT_TRUE(setUpCore());
    ASSERT_TRUE(waitForLogListener());
    const struct {
        const char* level;
        const char* message;
        log::Level expected;
    } table[] = {
        {"TRACE", "a trace line", log::Level::Debug},  {"DEBUG", "a debug line", log::Level::Debug},
        {"INFO", "an info line", log::Level::Debug},   {"WARNING", "a warning line", log::Level::Warning},
        {"ERROR", "an error line", log::Level::Error}, {"FATAL", "a fatal line", log::Level::Error},
    };
    for (const auto& row : table) control({{"cmd", "pushLog"}, {"level", row.level}, {"message", row.message}});
    // Pushed after the table rows, so once its second line is logged the rows can be looked up
    // without another wait.
    control({{"cmd", "pushLog"}, {"level", "INFO"}, {"message", "first line\nsecond line"}});
    ASSERT_TRUE(waitUntil([&] { return logs->count(QStringLiteral("second line")) == 1; }));
    for (const auto& row : table) {
        SCOPED_TRACE(row.level);
        // No text in the table is the start of another one, so the prefix search must find exactly
        // one record per row.
        const auto records = logs->startingWith(QString::fromLatin1(row.message));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.front().level, row.expected);
    }
    EXPECT_EQ(logs->count(QStringLiteral("first line")), 1);
    EXPECT_EQ(service->logBuffer()->back().message(), "first line\nsecond line");  // one message in the buffer
}

// setUpCore() is left out on purpose of the case: the log and group streams finish without a
// value, while the status stream reports an error.
TEST_F(CoreServiceTest, StreamsBeforeTheSetUpEndAtOnceOrFail) {
    auto logStream = collect(service->watchLogs());
    auto group = collect(service->watchGroup());
    auto active = collect(service->watchActiveGroups());
    auto status = collect(service->watchStatus());
    // Three streams are awaited through done and the status stream through error, since those are
    // the ways they end here.
    ASSERT_TRUE(waitUntil([&] { return logStream->done && group->done && active->done && status->error; }));
    EXPECT_TRUE(logStream->values.empty());
    EXPECT_TRUE(group->values.empty());
    EXPECT_TRUE(active->values.empty());
    EXPECT_TRUE(status->values.empty());
    // A failure the user can be told, never the unassigned client.
    ASSERT_TRUE(status->error->is<CoreSetupFailure>()) << status->error->toString().toStdString();
    EXPECT_EQ(status->error->as<CoreSetupFailure>()->reason, CoreSetupFailure::Reason::notStarted);
    EXPECT_EQ(logs->count(QStringLiteral("core is not initialized, returning empty log stream")), 1);
    // Two, because watchGroup() and watchActiveGroups() each write this same text.
    EXPECT_EQ(logs->count(QStringLiteral("core is not initialized, returning empty group stream")), 2);
}

TEST_F(CoreServiceTest, GroupStreamsFollowTheRunningConfiguration) {
    ASSERT_TRUE(setUpCore());
    // Nothing runs: the core's list has no group, which is an absent group, not an error.
    auto group = collect(service->watchGroup());
    auto active = collect(service->watchActiveGroups());
    // Checked without any wait: the cached list must have been delivered by the time collect()
    // returns.
    ASSERT_FALSE(active->values.empty());
    EXPECT_TRUE(active->values.front().empty());  // the cache, at once
    // The active groups need two values, the cached list and then the first answer of the core.
    // The single group is only awaited for one.
    ASSERT_TRUE(waitUntil([&] { return !group->values.empty() && active->values.size() >= 2; }));
    EXPECT_EQ(group->values.front(), nullptr);
    EXPECT_FALSE(group->error.has_value());

    ASSERT_TRUE(await(service->start(writeConfig(), QStringLiteral("My profile"), false))->has_value());
    // Both back() calls are valid here, since the wait above made sure that each stream has
    // delivered something.
    ASSERT_TRUE(waitUntil([&] { return group->values.back() != nullptr && !active->values.back().empty(); }));
    // The single group stream and the list agree: the followed group is the first of the active
    // ones.
    EXPECT_EQ(group->values.back()->tag(), active->values.back().front().tag());
    // A new follower gets the cached groups first.
    auto later = collect(service->watchActiveGroups());
    ASSERT_FALSE(later->values.empty());
    EXPECT_EQ(later->values.front().size(), active->values.back().size());
}

TEST_F(CoreServiceTest, AStatusStreamThatTheCoreEndsGivesAFinalStoppedStatus) {
    ASSERT_TRUE(setUpCore());
    ASSERT_TRUE(await(service->start(writeConfig(), QStringLiteral("My profile"), false))->has_value());
    waitForStatus(CoreStatus::started());
    control({{"cmd", "endStatusStreams"}});
    waitForStatus(CoreStatus::stopped(std::nullopt, QString()));
    // The log text is matched letter by letter as the service writes it, so a change of its
    // spelling there must be made here too.
    EXPECT_EQ(logs->count(QStringLiteral("status"), QStringLiteral("Canceld")), 1);
    EXPECT_EQ(logs->count(QStringLiteral("status"), QStringLiteral("done")), 1);
    // Following the status again opens a new listener, which finds the core running.
    auto watched = collect(service->watchStatus());
    ASSERT_TRUE(waitUntil([&] { return !watched->values.empty() && watched->values.back() == CoreStatus::started(); }));
    EXPECT_EQ(logs->count(QStringLiteral("status"), QStringLiteral("Canceld")), 1);  // the ended one is not cancelled again
}

// An error differs from a plain end: the entry in listeners() goes away, and only the log listener
// is left. A later watchStatus() has to create it anew.
TEST_F(CoreServiceTest, AFailingStatusStreamPublishesStoppedAndForgetsItsListener) {
    ASSERT_TRUE(setUpCore());
    ASSERT_TRUE(await(service->start(writeConfig(), QStringLiteral("My profile"), false))->has_value());
    waitForStatus(CoreStatus::started());
    control({{"cmd", "failStatusStreams"}, {"code", 13}, {"message", "stream broke"}});
    waitForStatus(CoreStatus::stopped());
    EXPECT_EQ(service->listeners().keys(), QStringList{QStringLiteral("fgLogListener")});
    // Code 13 is INTERNAL in gRPC. The code and message given to the control command must come out
    // in this text unchanged.
    const QString error = QStringLiteral("gRPC Error (code: 13, codeName: INTERNAL, message: stream broke)");
    // The same error is logged twice under different prefixes, one of them naming the listener, so
    // each full text is counted once.
    EXPECT_EQ(logs->count(QStringLiteral("Stream error: ") + error), 1);
    EXPECT_EQ(logs->count(QStringLiteral("Stream error in bgStatusListener: ") + error), 1);
    EXPECT_EQ(logs->count(QStringLiteral("status"), QStringLiteral("Canceld")), 1);

    auto watched = collect(service->watchStatus());
    ASSERT_TRUE(waitUntil([&] { return watched->values.back() == CoreStatus::started(); }));
    EXPECT_TRUE(service->listeners().keys().contains(QStringLiteral("bgStatusListener")));
}

TEST_F(CoreServiceTest, ReplacingTheStatusListenerForgetsARunningState) {
    ASSERT_TRUE(setUpCore());
    ASSERT_TRUE(await(service->start(writeConfig(), QStringLiteral("My profile"), false))->has_value());
    waitForStatus(CoreStatus::started());
    // Remembered so that the checks below can tell a new publication from the old started status.
    const auto published = statuses.size();
    auto watched = collect(service->watchStatus());
    // The old listener ended: the current status became stopped without being published, and the
    // replay still shows the last published one until the new listener reports.
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped());
    // currentStatus() and the published statuses differ for a while: the first already says
    // stopped, the second has not grown. No wait may be put before these checks, or the new
    // listener could report first.
    EXPECT_EQ(statuses.size(), published);
    ASSERT_FALSE(watched->values.empty());
    EXPECT_EQ(watched->values.front(), CoreStatus::started());
    // The size must be compared as well: the last published status was already started, so looking
    // at back() alone would pass at once.
    EXPECT_TRUE(waitUntil([&] { return statuses.size() > published && statuses.back() == CoreStatus::started(); }));
    EXPECT_EQ(service->currentStatus(), CoreStatus::started());
}

}  // namespace
}  // namespace zarvo::test
