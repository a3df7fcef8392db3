// What the core service's status tracker publishes for each event of the core's status stream.

#include "support/log_capture.h"
#include "tavrikcore/core_status_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
inline void PrintTo(const CoreStatus& status, std::ostream* os) { *os << status.toString().toStdString(); }
}  // namespace zarvo

namespace zarvo::test {
namespace {

tcore::CoreInfoResponse report(tcore::CoreStates state) {
    tcore::CoreInfoResponse response;
    response.set_corestate(state);
    return response;
}

class CoreStatusTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _subscription = tracker->listen([this](const CoreStatus& status) { published.push_back(status); });
    }
    // Counts by exact match of message and error text, for this one logger. A record without an
    // error never counts, and the check on `r.error` comes before it is dereferenced.
    int logged(const QString& message, const QString& error) const {
        int n = 0;
        for (const auto& r : logs.records())
            n += r.loggerName == QStringLiteral("TavrikCoreService") && r.message == message && r.error && r.error->toString() == error;
        return n;
    }

    // Members are built in the order they are declared, so the capture exists before the tracker
    // is given its logger.
    LogCapture logs;
    std::shared_ptr<CoreStatusTracker> tracker =
        std::make_shared<CoreStatusTracker>(log::Logger(QStringLiteral("TavrikCoreService")));
    std::vector<CoreStatus> published;

private:
    // Held as a member to last beyond SetUp; being declared last, it is destroyed first, before
    // the `published` vector its callback writes to.
    state::Subscription _subscription;
};

TEST_F(CoreStatusTrackerTest, PublishedStatusesReplayTheLatestAndAnnouncementsLeaveTheCurrentOne) {
    EXPECT_EQ(tracker->current(), CoreStatus::stopped());
    EXPECT_TRUE(published.empty());  // nothing published yet, nothing replayed

    tracker->publish(CoreStatus::starting());
    tracker->announce(CoreStatus::stopped());
    EXPECT_EQ(tracker->current(), CoreStatus::starting());
    EXPECT_EQ(published, (std::vector<CoreStatus>{CoreStatus::starting(), CoreStatus::stopped()}));

    std::vector<CoreStatus> later;
    // A late listener gets the last status sent out, not the current one: here that is the
    // announced stopped, while `current()` is still starting.
    auto follower = tracker->listen([&](const CoreStatus& status) { later.push_back(status); });
    EXPECT_EQ(later, std::vector<CoreStatus>{CoreStatus::stopped()});
}

TEST_F(CoreStatusTrackerTest, TheStatusStreamsEvents) {
    tracker->received(report(tcore::STARTED));
    EXPECT_EQ(tracker->current(), CoreStatus::started());
    EXPECT_EQ(logged(QStringLiteral("status"), QStringLiteral("coreState: STARTED")), 1);

    // An ended listener: a started core becomes stopped, silently; other states stay.
    tracker->listenerEnded();
    EXPECT_EQ(tracker->current(), CoreStatus::stopped());
    // The last status handed out is still started, which shows that the change to stopped reached
    // no listener.
    EXPECT_EQ(published.back(), CoreStatus::started());
    tracker->publish(CoreStatus::stopping());
    tracker->listenerEnded();
    EXPECT_EQ(tracker->current(), CoreStatus::stopping());
    // Both ended listeners are counted: the line is logged whether or not the status changed.
    EXPECT_EQ(logged(QStringLiteral("status"), QStringLiteral("Canceld")), 2);

    // The core ended the stream: a final stopped status, as the core would report it.
    tracker->streamDone();
    EXPECT_EQ(published.back(), CoreStatus::stopped(std::nullopt, QString()));
    EXPECT_EQ(logged(QStringLiteral("status"), QStringLiteral("done")), 1);

    // The stream failed: stopped, without a message.
    tracker->publish(CoreStatus::started());
    // The tracker was put back to started, so the stopped status checked below comes from this
    // call and is not left over from the stream's end.
    tracker->streamFailed(ErrorObject(QStringLiteral("broke")));
    EXPECT_EQ(tracker->current(), CoreStatus::stopped());
    EXPECT_EQ(published.back(), CoreStatus::stopped());
    EXPECT_EQ(logs.count(QStringLiteral("TavrikCoreService"), QStringLiteral("Stream error in bgStatusListener: broke")), 1);
}

}  // namespace
}  // namespace zarvo::test
