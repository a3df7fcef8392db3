// The start-up report against the stand-in core and a loopback report server: a connection left
// "connected" that is up again, one that is not, a run that ended while connecting, and the
// user's consent.

#include "features/tolvane/crash_report_env.h"

namespace zarvo::test {
namespace {

const QString kOldConnected = QStringLiteral("connected 2020-01-02T03:04:05.678");

// Each test gets its container, report server and marker file from CrashReportTest. The tests
// differ in what they leave behind before the start-up report runs: an old marker, a crash record
// or no consent.
class ZarvoCrashReportTest : public CrashReportTest {
protected:
    // Watches the start-up report and lets the clock run on until it settles.
    state::AsyncValue<std::optional<bool>> startUpReport() {
        // Held in a member, the subscription outlives this call, so the provider is still listened
        // to while the test checks the marker and the reports.
        _keep = container->listen(zarvoCrashReportProvider, [](const auto&, const auto&) {});
        // Every poll moves the scheduler on by one recheck interval, so a report that waits for a
        // connection to come back is not stuck. The outcome of the wait is dropped: a report that
        // never settles comes back still loading and fails the caller's isData check.
        waitUntil([&] {
            scheduler.advance(kConnectedRecheck);
            return !container->read(zarvoCrashReportProvider).isLoading();
        });
        return container->read(zarvoCrashReportProvider);
    }
    state::Subscription _keep;
};

TEST_F(ZarvoCrashReportTest, AConnectionThatIsUpAgainIsNoCrash) {
    addProfile(QStringLiteral("Alpha"));
    auto keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    // Written once the connection is up, so the old time stamp replaces any marker set while
    // connecting.
    writeMarker(kOldConnected);

    const auto report = startUpReport();
    ASSERT_TRUE(report.isData());
    // The provider has data, but the optional inside is empty, which differs from both true and
    // false.
    EXPECT_FALSE(report.valueOrNull()->has_value());
    EXPECT_TRUE(marker().startsWith(QStringLiteral("connected ")));
    // The prefix would also match the old line; the changed text shows that the marker was written
    // anew.
    EXPECT_NE(marker(), kOldConnected);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(ZarvoCrashReportTest, ARunLeftConnectedOrConnectingIsReported) {
    for (const QString& line : {kOldConnected, QStringLiteral("connecting 2020-01-02T03:04:05.678")}) {
        SCOPED_TRACE(line.toStdString());
        // The server keeps its reports across both turns, so the second turn expects two in all,
        // not one.
        const std::size_t before = reports.reports().size();
        writeMarker(line);
        // Drops the settled result of the turn before; otherwise the second marker would never be
        // looked at.
        container->invalidate(zarvoCrashReportProvider);
        const auto report = startUpReport();
        ASSERT_TRUE(report.isData());
        EXPECT_EQ(*report.valueOrNull(), std::optional<bool>(true));
        const auto sent = reports.reports();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().path, "/s/zarvo/crash");
        EXPECT_EQ(sent.back().json()["session"], line.toStdString());
        EXPECT_EQ(sent.back().json()["note"], "");
        EXPECT_EQ(marker(), QString());
    }
}

TEST_F(ZarvoCrashReportTest, WithoutConsentNothingIsSentByItselfButTheUserMaySend) {
    consent(false);
    ZarvoCrash::onZoneError(QStringLiteral("boom"), QString());
    const auto report = startUpReport();
    ASSERT_TRUE(report.isData());
    EXPECT_FALSE(report.valueOrNull()->has_value());
    EXPECT_TRUE(reports.reports().empty());
    // The record outlives the refused start-up report, which leaves something for the manual send
    // below.
    EXPECT_TRUE(ZarvoCrash::pending().crash);

    EXPECT_EQ(run(zarvoSendReport(*container)), true);
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(reports.reports()[0].json()["note"], "ручной отчёт из настроек");
    EXPECT_FALSE(ZarvoCrash::pending().crash);
}

}  // namespace
}  // namespace zarvo::test
