#include "features/connection/connection_test_env.h"
#include "features/profile/profile_test_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/notifier/update_profile_notifier.h"

#include <QFile>

#include <map>

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using test::ConnectionStackTest;
using test::waitUntil;

const QString kNotifier = QStringLiteral("ConnectionNotifier");

// ---- against the stand-in core ------------------------------------------------------------------

class ConnectionNotifierTest : public ConnectionStackTest {
protected:
    void SetUp() override {
        ConnectionStackTest::SetUp();
        if (HasFatalFailure()) return;
        _keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    }
    bool running() { return container->read(serviceRunningProvider); }
    QString boxLog() {
        QFile file(QDir(container->read(appDirectoriesProvider).requireValue().workingDir).filePath(QStringLiteral("box.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The core's restart reaches the app as statuses some time after the core has done it: a
    // restart is over once a connected status follows one that is not.
    struct Restart {
        bool seenOther = false;
        bool done = false;
        state::Subscription following;
    };
    std::unique_ptr<Restart> followRestart() {
        auto restart = std::make_unique<Restart>();
        restart->following = container->listen(connectionNotifierProvider, [r = restart.get()](const auto&, const auto& next) {
            const auto* status = next.isData() ? next.valueOrNull() : nullptr;
            if (!status) return;
            if (*status != ConnectionStatus::connected()) r->seenOther = true;
            else if (r->seenOther) r->done = true;
        });
        return restart;
    }

private:
    state::Subscription _keep;
};

TEST_F(ConnectionNotifierTest, ToggleConnectsAndDisconnectsFollowingTheCore) {
    addProfile(QStringLiteral("Alpha"));
    EXPECT_FALSE(running());
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    EXPECT_TRUE(running());
    EXPECT_TRUE(startedByUser());
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("connection status: CONNECTED")));

    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    EXPECT_FALSE(running());
    EXPECT_FALSE(startedByUser());
    // The state is built again on each restart signal, so a status may be seen twice.
    ASSERT_FALSE(haptics->taps.isEmpty());
    EXPECT_EQ(haptics->taps.first(), QStringLiteral("light"));
    EXPECT_EQ(haptics->taps.last(), QStringLiteral("medium"));
    ASSERT_FALSE(crash->marks.isEmpty());
    EXPECT_EQ(crash->marks.first(), QString());
    EXPECT_LT(crash->marks.indexOf(QStringLiteral("connecting")), crash->marks.indexOf(QStringLiteral("connected")));
    EXPECT_EQ(crash->marks.last(), QString());
    EXPECT_TRUE(dialogs->alerts.isEmpty());
}

TEST_F(ConnectionNotifierTest, AChangeOfTheActiveProfileRestartsARunningCoreAndTheLastOneGoingDisconnects) {
    const auto alpha = addProfile(QStringLiteral("Alpha"));
    const auto beta = addProfile(QStringLiteral("Beta"));
    ASSERT_TRUE(run(repository()->setAsActive(alpha.id())).has_value());

    // While disconnected a switch does nothing.
    ASSERT_TRUE(run(repository()->setAsActive(beta.id())).has_value());
    ASSERT_TRUE(run(repository()->setAsActive(alpha.id())).has_value());
    test::drainEvents();
    EXPECT_FALSE(logs.contains(kNotifier, QStringLiteral("active profile changed, reconnecting")));

    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    auto restart = followRestart();
    ASSERT_TRUE(run(repository()->setAsActive(beta.id())).has_value());
    ASSERT_TRUE(waitUntil([&] { return boxLog().contains(QStringLiteral("core started with \"") + beta.name()); }));
    ASSERT_TRUE(waitUntil([&] { return restart->done; }));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    EXPECT_EQ(logs.count(kNotifier, QStringLiteral("active profile changed, reconnecting")), 1);

    ASSERT_TRUE(run(repository()->deleteById(alpha.id(), false)).has_value());
    ASSERT_TRUE(run(repository()->deleteById(beta.id(), true)).has_value());
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("no active profile, disconnecting")));
}

// The profiles reach the connection: an update of the active profile restarts a running core, and
// an abort (before the active profile is deleted) stops it.
TEST_F(ConnectionNotifierTest, TheProfilesUpdateRestartsAndAbortStopsARunningCore) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/sub")))).has_value());
    // The active-profile stream reports the new profile on a later turn of the event loop.
    std::optional<ProfileEntity> active;
    ASSERT_TRUE(waitUntil([&] {
        active = activeProfile();
        return active && active->asRemote();
    }));
    const RemoteProfileEntity remote = *active->asRemote();
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));

    const int sent = core({{"cmd", "options"}}).value("received", -1);
    auto restart = followRestart();
    ASSERT_TRUE(test::awaitDone(container->notifier(updateProfileNotifierProvider(remote.id))->updateProfile(remote)));
    EXPECT_EQ(logs.count(kNotifier, QStringLiteral("active profile changed, reconnecting")), 1);
    ASSERT_TRUE(waitUntil([&] { return restart->done; }));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    EXPECT_GT(core({{"cmd", "options"}}).value("received", -1), sent);

    ASSERT_TRUE(test::awaitDone(container->read(profileReconnectorProvider)->abortConnection()));
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("aborting connection")));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
}

TEST_F(ConnectionNotifierTest, AStartRefusedByTheCoreIsAlertedReportedAndRecordedAsTheError) {
    addProfile(QStringLiteral("Alpha"));
    std::vector<std::optional<ConnectionFailure>> failures;
    auto following = container->listen(connectionNotifierProvider, [&](const auto&, const auto& next) {
        if (next.hasError()) failures.push_back(connectionFailureOf(next));
    });
    core({{"cmd", "force"},
          {"method", "Start"},
          {"reply", {{"coreState", "STOPPED"}, {"messageType", "START_SERVICE"}, {"message", "permission denied"}}}});
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitUntil([&] { return !failures.empty() && !connection()->connectRunning(); }));
    const auto expected = ConnectionFailure::missingVpnPermission(QStringLiteral("failed to start core START_SERVICE permission denied"));
    EXPECT_EQ(failures, std::vector<std::optional<ConnectionFailure>>{expected});
    ASSERT_EQ(dialogs->alerts.size(), 1);
    EXPECT_EQ(dialogs->alerts[0], (ErrorPair{QStringLiteral("Missing VPN permission"), expected.as<MissingVpnPermission>()->message}));
    ASSERT_TRUE(waitUntil([&] { return crash->reports.size() == 1; }));
    EXPECT_EQ(crash->reports[0], QStringLiteral("1.2.3: connect failed: ") + expected.toString());
    EXPECT_FALSE(startedByUser());
    EXPECT_FALSE(running());

    // The core's next status ends the error state; from either, a press connects again.
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
}

// Another program held the core's port when the app started: the core was never set up.
class ConnectionWithoutCoreTest : public ConnectionStackTest {
protected:
    bool corePortTaken() const override { return true; }
};

TEST_F(ConnectionWithoutCoreTest, AConnectTellsWhyInsteadOfAnInternalText) {
    ASSERT_TRUE(dataSource()->insert(test::remoteRow(QStringLiteral("p1"), QStringLiteral("Alpha"), true,
                                                     QDateTime::currentDateTime())).has_value());
    auto keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return !connectionState().isLoading(); }));
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitUntil([&] { return !dialogs->alerts.isEmpty(); }));
    EXPECT_EQ(dialogs->alerts[0], (ErrorPair{QStringLiteral("Core error"),
                                             QStringLiteral("Another program is using the port the core needs. Close it and "
                                                            "try again.")}));
}

// ---- the failure steps, over a repository that answers from a script -------------------------

class ScriptedRepository final : public ConnectionRepository {
public:
    CoreStream<ConnectionStatus> watchConnectionStatus() override {
        return CoreStream<ConnectionStatus>([this](StreamObserver<ConnectionStatus> observer) {
            const int id = ++_nextId;
            _observers[id] = observer.onData;
            observer.onData(current);
            return state::Subscription([this, id] { _observers.erase(id); });
        });
    }
    void publish(ConnectionStatus status) {
        current = std::move(status);
        const auto observers = _observers;
        for (const auto& [id, onData] : observers) onData(current);
    }
    QCoro::Task<ConnectionResult> setup() override { co_return ConnectionResult(); }
    QCoro::Task<ConnectionResult> connect(ProfileEntity, bool) override {
        ++connects;
        if (hold) {
            const state::OneShot<> released = *hold;
            co_await released;
        }
        ConnectionResult result;
        if (!results.empty()) {
            result = results.front();
            results.pop_front();
        }
        co_return result;
    }
    QCoro::Task<ConnectionResult> reconnect(ProfileEntity, bool) override {
        ++reconnects;
        co_return ConnectionResult();
    }
    QCoro::Task<ConnectionResult> disconnect() override { co_return ConnectionResult(); }
    QCoro::Task<ConnectionResult> applyConfigOption(ProfileEntity) override { co_return ConnectionResult(); }
    std::optional<SingboxConfigOption> lastAppliedOptions() const override { return std::nullopt; }

    ConnectionStatus current = ConnectionStatus::disconnected();
    std::deque<ConnectionResult> results;
    std::optional<state::OneShot<>> hold;
    int connects = 0;
    int reconnects = 0;

private:
    std::map<int, std::function<void(const ConnectionStatus&)>> _observers;
    int _nextId = 0;
};

class ConnectionFailureStepsTest : public ConnectionNotifierTest {
protected:
    std::vector<state::Override> moreOverrides() override {
        return {connectionRepositoryProvider.overrideWithValue(std::static_pointer_cast<ConnectionRepository>(scripted))};
    }
    // Presses connect with the next attempt failing with `failure`, and waits for its error state.
    void failOnce(const ConnectionFailure& failure) {
        scripted->results.push_back(std::unexpected(failure));
        ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
        ASSERT_TRUE(waitUntil([&] { return connectionState().hasError() && !connection()->connectRunning(); }));
        EXPECT_FALSE(startedByUser()) << "a start that failed is no longer one the user asked to keep";
    }

    std::shared_ptr<ScriptedRepository> scripted = std::make_shared<ScriptedRepository>();
};

TEST_F(ConnectionFailureStepsTest, AutomaticReportsAreSixHundredSecondsApartAndKeepFourHundredCharacters) {
    addProfile(QStringLiteral("Alpha"));
    const auto failure = ConnectionFailure::unexpected(QString(500, QLatin1Char('x')));
    failOnce(failure);
    scheduler.advance(599s);
    failOnce(failure);
    ASSERT_TRUE(waitUntil([&] { return !crash->reports.isEmpty(); }));
    test::drainEvents();
    EXPECT_EQ(crash->reports.size(), 1) << "599 s after the last report";
    EXPECT_EQ(crash->reports[0], QStringLiteral("1.2.3: connect failed: ") + failure.toString().left(400));

    scheduler.advance(1s);
    failOnce(failure);
    ASSERT_TRUE(waitUntil([&] { return crash->reports.size() == 2; })) << "600 s after the last report";
    EXPECT_EQ(dialogs->alerts.size(), 3) << "every failure is shown";
}

TEST_F(ConnectionFailureStepsTest, ADoublePressRunsOneAttemptAndTheGuardHoldsUntilTheFailureIsShown) {
    addProfile(QStringLiteral("Alpha"));
    dialogs->holdAlerts = true;
    scripted->hold = state::OneShot<>();
    scripted->results.push_back(std::unexpected(ConnectionFailure::invalidConfig(QStringLiteral("bad"))));
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitUntil([&] { return scripted->connects == 1; }));
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("connect called while another connect/disconnect is still running, ignoring")));

    scripted->hold->set();
    ASSERT_TRUE(waitUntil([&] { return dialogs->alerts.size() == 1; }));
    // The alert is open: the attempt is not over, so a press from the tray is still turned away.
    EXPECT_TRUE(connection()->connectRunning());
    EXPECT_FALSE(connectionState().hasError());
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    test::drainEvents();
    EXPECT_EQ(scripted->connects, 1);

    dialogs->closeAlerts();
    ASSERT_TRUE(waitUntil([&] { return connectionState().hasError() && !connection()->connectRunning(); }));
    EXPECT_EQ(connectionFailureOf(connectionState()), ConnectionFailure::invalidConfig(QStringLiteral("bad")));
}

TEST_F(ConnectionFailureStepsTest, AnotherVpnOpensItsSheetWithoutAlertReportOrErrorState) {
    addProfile(QStringLiteral("Alpha"));
    const ZarvoForeignVpnBlock block{{{QStringLiteral("tun7 10.8.0.2")}, true, {}, {}, false, false}};
    scripted->results.push_back(std::unexpected(ConnectionFailure::unexpected(ErrorObject(block))));
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitUntil([&] { return container->read(zarvoForeignVpnSignalProvider).has_value(); }));
    EXPECT_EQ(*container->read(zarvoForeignVpnSignalProvider), block);
    EXPECT_TRUE(logs.anyContains(QStringLiteral("foreign VPN blocks connection (active=true, alwaysOnForeign=false)")));
    ASSERT_TRUE(waitUntil([&] { return !connection()->connectRunning(); }));
    test::drainEvents();
    EXPECT_TRUE(dialogs->alerts.isEmpty());
    EXPECT_TRUE(crash->reports.isEmpty());
    EXPECT_FALSE(connectionState().hasError());
    EXPECT_FALSE(startedByUser());
}

TEST_F(ConnectionFailureStepsTest, WithoutAnActiveProfileAPressOnlyLogs) {
    ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitUntil([&] { return logs.contains(kNotifier, QStringLiteral("no active profile, not connecting")); }));
    EXPECT_EQ(scripted->connects, 0);
    EXPECT_EQ(connectionState(), state::AsyncValue<ConnectionStatus>::data(ConnectionStatus::disconnected()));
    EXPECT_TRUE(startedByUser());
    EXPECT_EQ(crash->marks.last(), QStringLiteral("connecting"));
}

TEST_F(ConnectionFailureStepsTest, ReconnectActsOnlyWhileConnected) {
    const auto alpha = addProfile(QStringLiteral("Alpha"));
    for (const auto& status : {ConnectionStatus::connecting(), ConnectionStatus::disconnecting(), ConnectionStatus::disconnected()}) {
        scripted->publish(status);
        ASSERT_TRUE(test::awaitDone(connection()->reconnect(alpha)));
    }
    failOnce(ConnectionFailure::invalidConfig());
    ASSERT_TRUE(test::awaitDone(connection()->reconnect(alpha)));
    EXPECT_EQ(scripted->reconnects, 0);

    scripted->publish(ConnectionStatus::connected());
    ASSERT_TRUE(test::awaitDone(connection()->reconnect(alpha)));
    EXPECT_EQ(scripted->reconnects, 1);
    EXPECT_TRUE(startedByUser());
}

}  // namespace
}  // namespace zarvo
