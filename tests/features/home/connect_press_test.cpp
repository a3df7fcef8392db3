// The connect press of the home page's button over the real connection stack (the stand-in core, a
// real profile database and the connection state machine), with scripted dialogs and a recorded
// add-profile sheet.

#include "features/connection/connection_test_env.h"
#include "features/home/notifier/connect_press.h"

namespace zarvo {
namespace {

using test::ConnectionStackTest;
using test::waitUntil;

// Keeps the connection and the active profile listened to for the whole test, so a press works on
// providers that have already settled.
class ConnectPressTest : public ConnectionStackTest {
protected:
    void SetUp() override {
        ConnectionStackTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the lines below would use a half-built fixture.
        if (HasFatalFailure()) return;
        _keepConnection = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
        _keepProfile = container->listen(activeProfileProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
        ASSERT_TRUE(waitUntil([&] { return container->read(activeProfileProvider).isData(); }));
    }
    void TearDown() override {
        // The subscriptions are released in reverse order and before the base fixture takes its
        // stack down.
        _keepProfile = {};
        _keepConnection = {};
        ConnectionStackTest::TearDown();
    }

    // Presses with the experimental notice answered `yes`; the sheet is recorded among the dialogs.
    void press(bool yes) {
        dialogs->calls.clear();
        // One answer is scripted, so a second consent in the same press would be declined and
        // would also show up in calls.
        dialogs->answers = {yes};
        // The callback holds its own share of the recorder and writes to the same list, which puts
        // the sheet in sequence with the dialogs.
        ASSERT_TRUE(test::awaitDone(connectPress(*container, [d = dialogs] { d->calls << QStringLiteral("addProfile"); })));
    }
    bool hasActiveProfile() {
        const auto profile = container->read(activeProfileProvider);
        // There are two levels of absence: the provider may have no value yet, or its value may
        // say that no profile is active.
        return profile.valueOrNull() && profile.valueOrNull()->has_value();
    }
    int noProfileLines() { return logs.count(QStringLiteral("ConnectionNotifier"), QStringLiteral("no active profile, not connecting")); }

private:
    state::Subscription _keepConnection;
    state::Subscription _keepProfile;
};

TEST_F(ConnectPressTest, WithAProfileOnlyTheNoticeAsksAndYesConnects) {
    addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(waitUntil([&] { return hasActiveProfile(); }));

    // Declining comes first, while nothing has been started, so the empty haptics and the unset
    // flag prove that the press stopped at the notice.
    press(false);
    EXPECT_EQ(dialogs->calls, QStringList{QStringLiteral("experimental")});
    EXPECT_TRUE(haptics->taps.isEmpty()) << "a declined notice stops before the toggle";
    EXPECT_FALSE(startedByUser());

    press(true);
    EXPECT_EQ(dialogs->calls, QStringList{QStringLiteral("experimental")});
    EXPECT_EQ(haptics->taps, QStringList{QStringLiteral("light")});
    EXPECT_TRUE(startedByUser());
    // value() gives an empty string for an index out of range, so an empty list fails the
    // comparison instead of crashing.
    EXPECT_EQ(crash->marks.value(crash->marks.size() - 1), QStringLiteral("connecting"));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
}

// A missing profile does not end the press: with the notice accepted, the toggle still gives its
// light tap, and it is the notifier that refuses and logs.
TEST_F(ConnectPressTest, WithoutAProfileTheDialogThenTheSheetThenTheNoticeAndStillTheToggle) {
    const QStringList asked{QStringLiteral("noActiveProfile"), QStringLiteral("addProfile"), QStringLiteral("experimental")};
    press(false);
    EXPECT_EQ(dialogs->calls, asked);
    EXPECT_TRUE(haptics->taps.isEmpty());
    EXPECT_EQ(noProfileLines(), 0);

    press(true);
    EXPECT_EQ(dialogs->calls, asked);
    EXPECT_EQ(haptics->taps, QStringList{QStringLiteral("light")});
    // The log line shows that the toggle has been handled; checking the state earlier would pass
    // simply because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return noProfileLines() == 1; }));
    EXPECT_EQ(connectionState().requireValue(), ConnectionStatus::disconnected());
}

}  // namespace
}  // namespace zarvo
