// Start, restart, stop and the outbound calls of the core service against the stand-in core.

#include "tavrikcore/service/service_fixture.h"
#include "tavrikcore/service/stream_collector.h"

namespace zarvo::test {
namespace {

using StartOutcome = std::expected<void, CoreError<ConnectionFailure>>;

// Waits for a start to end, with a fixed profile name. A start that does not end in time fails the
// test here and is turned into an unexpected failure, so callers can read the outcome without
// first checking that there is one.
StartOutcome startCore(TavrikCoreService& service, const QString& path) {
    auto outcome = await(service.start(path, QStringLiteral("My profile"), false));
    EXPECT_TRUE(outcome.has_value()) << "start did not finish";
    return outcome.value_or(std::unexpected(CoreError<ConnectionFailure>::failure(ConnectionFailure::unexpected())));
}

TEST_F(CoreServiceTest, StartRunsTheCoreAndTheStatusStreamFollowsItToStoppedAgain) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    statuses.clear();
    ASSERT_TRUE(startCore(*service, config).has_value());
    // `setUpCore` raises no signal, so this 1 belongs to the start.
    EXPECT_EQ(restartSignals, std::vector<int>{1});
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), CoreStatus::starting());
    waitForStatus(CoreStatus::started());

    // Following the status again restarts the listener (one at the core) and replays the latest.
    auto watched = collect(service->watchStatus());
    ASSERT_FALSE(watched->values.empty());
    EXPECT_EQ(watched->values.front(), CoreStatus::started());
    EXPECT_TRUE(waitUntil([&] { return coreListeners("status") == 1; }));
    // The new listener's first report: the core's current state.
    ASSERT_TRUE(waitUntil([&] { return watched->values.size() >= 2; }));
    EXPECT_EQ(watched->values[1], CoreStatus::started());

    const auto stopped = await(service->stop());
    ASSERT_TRUE(stopped && stopped->has_value());
    // The core reports stopping and stopped; the service publishes stopped itself too.
    const auto& seen = watched->values;
    // `seen` refers to the live vector, which goes on filling during the wait. Stopping may be
    // anywhere in it, and the last entry is checked by type alone, so it does not matter which of
    // the two stopped statuses arrives last.
    EXPECT_TRUE(waitUntil([&] {
        return std::find(seen.begin(), seen.end(), CoreStatus::stopping()) != seen.end() &&
               seen.back().is<CoreStatus::Stopped>();
    }));
    EXPECT_EQ(restartSignals, std::vector<int>{1});  // stop raises nothing
}

TEST_F(CoreServiceTest, AStartRefusedByTheForeignVpnGuardNeverReachesTheCore) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    guard->found = ZarvoForeignVpnInfo{{QStringLiteral("utun3 10.1.0.2")}, true, {}, std::nullopt, false, false};
    statuses.clear();

    const auto outcome = startCore(*service, config);
    ASSERT_FALSE(outcome.has_value());
    const auto* failure = outcome.error().asFailure();
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(failure->isUnexpected());
    // What the guard found travels inside the failure.
    EXPECT_EQ(failure->unexpectedError()->as<ZarvoForeignVpnBlock>()->info, *guard->found);
    // Followers see starting even for a blocked start, and the stopped after it keeps them from
    // waiting on a start that will not come.
    EXPECT_EQ(statuses, (std::vector<CoreStatus>{CoreStatus::starting(), CoreStatus::stopped()}));
    // Unlike a start call that the core answers with an error, a blocked start does not raise the
    // signal.
    EXPECT_TRUE(restartSignals.empty());
    EXPECT_EQ(logs->count(QStringLiteral("foreign VPN interfaces: [utun3 10.1.0.2]")), 1);
    // The core was never started: it has nothing to stop.
    const auto stop = await(client()->stop({}));
    ASSERT_TRUE(stop && stop->has_value());
    EXPECT_EQ((*stop)->messagetype(), tcore::ALREADY_STOPPED);
}

TEST_F(CoreServiceTest, TheCoresStartRepliesDecideTheOutcome) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    // The text is a fixed opening, then the message type and the message: START_SERVICE with
    // `permission denied by the user` gives exactly this string.
    const QString deniedText = QStringLiteral("failed to start core START_SERVICE permission denied by the user");
    const QString readingText = QStringLiteral("failed to start core ERROR_READING_CONFIG cannot read");
    const struct {
        const char* type;
        const char* message;
        std::optional<CoreStatus> published;  // none: the start succeeds and publishes only starting
        // None next to a published status: the test then asks only for some unexpected failure.
        std::optional<ConnectionFailure> failure;
    } table[] = {
        {"START_SERVICE", "permission denied by the user", CoreStatus::stopped(CoreAlert::requestVPNPermission, deniedText),
         ConnectionFailure::missingVpnPermission(deniedText)},
        {"ERROR_READING_CONFIG", "cannot read", CoreStatus::stopped(CoreAlert::startFailed, readingText),
         ConnectionFailure::unexpected(QStringLiteral("startFailed - ") + readingText)},
        {"START_SERVICE", "Denied", CoreStatus::stopped(CoreAlert::startFailed,
                                                        QStringLiteral("failed to start core START_SERVICE Denied")),
         std::nullopt},  // "denied" is matched case-sensitively
        {"ALREADY_STARTED", "the core is already started", std::nullopt, std::nullopt},
    };
    // Each start raises the signal once, refused or not, and the recorded numbers are not cleared
    // between rows, so the four rows expect 1, 2, 3 and 4.
    int signal = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.type) + " " + row.message);
        // Every row replies with the STOPPED state, yet ALREADY_STARTED counts as success: the
        // message type and text decide, not the state.
        replyNext("Start", {{"coreState", "STOPPED"}, {"messageType", row.type}, {"message", row.message}});
        statuses.clear();
        const auto outcome = startCore(*service, config);
        EXPECT_EQ(restartSignals.back(), ++signal);
        // Success ends at starting, because started is left to the core's status stream.
        if (!row.published) {
            EXPECT_TRUE(outcome.has_value());
            EXPECT_EQ(statuses.back(), CoreStatus::starting());
            continue;
        }
        EXPECT_EQ(statuses.back(), *row.published);
        EXPECT_EQ(service->currentStatus(), *row.published);
        ASSERT_FALSE(outcome.has_value());
        ASSERT_NE(outcome.error().asFailure(), nullptr);
        if (row.failure) EXPECT_EQ(*outcome.error().asFailure(), *row.failure);
        else EXPECT_TRUE(outcome.error().asFailure()->isUnexpected());
    }
}

TEST_F(CoreServiceTest, AFailedStartCallLeavesTheStatusStopped) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    // Code 14 (UNAVAILABLE) has a text of its own, while 2 (UNKNOWN) and 4 (DEADLINE_EXCEEDED)
    // share one. The scripted message is not part of the failure.
    const struct {
        int code;
        QString text;
    } table[] = {
        {14, QStringLiteral("background core is not started yet!")},
        {2, QStringLiteral("failed to start background core")},
        {4, QStringLiteral("failed to start background core")},
    };
    int signal = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        failNext("Start", row.code, "scripted");
        statuses.clear();
        const auto outcome = startCore(*service, config);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(*outcome.error().asFailure(), ConnectionFailure::unexpected(row.text));
        EXPECT_EQ(statuses, (std::vector<CoreStatus>{CoreStatus::starting(), CoreStatus::stopped()}));
        EXPECT_EQ(restartSignals.back(), ++signal);
    }
    EXPECT_EQ(logs->startingWith(QStringLiteral("failed to start bg core: ")).size(), 3u);
}

TEST_F(CoreServiceTest, AStartBeforeTheSetUpIsRaisedAndLeavesTheStatusStopped) {
    const auto outcome = startCore(*service, home.file(QStringLiteral("profile.json")));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().isRaised());
    // The list needs no clearing first: before the set-up nothing has been published, so these two
    // come from the start alone.
    EXPECT_EQ(statuses, (std::vector<CoreStatus>{CoreStatus::starting(), CoreStatus::stopped()}));
    EXPECT_TRUE(restartSignals.empty());
}

TEST_F(CoreServiceTest, StopOutcomes) {
    ASSERT_TRUE(setUpCore());
    // A code of 0 forces nothing, and a row without a failure expects success. Of the three
    // UNKNOWN errors, the one that speaks of an HTTP/2 error passes as a stop, `internal failure`
    // is handed on as it is, and the empty message is replaced by a fixed opening plus the error's
    // full text. UNAVAILABLE passes too, as there is nothing left to stop.
    const struct {
        int code;
        std::string message;
        std::optional<QString> failure;
    } table[] = {
        {2, "HTTP/2 error: stream reset", std::nullopt},  // the core dropped the connection going down
        {2, "internal failure", QStringLiteral("internal failure")},
        {2, "", QStringLiteral("failed to stop core: gRPC Error (code: 2, codeName: UNKNOWN, message: )")},
        {14, "failed to connect", std::nullopt},
        {0, "", std::nullopt},  // the core's own answer, not examined
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        if (row.code != 0) failNext("Stop", row.code, row.message);
        statuses.clear();
        const auto outcome = await(service->stop());
        ASSERT_TRUE(outcome.has_value());
        if (row.failure) EXPECT_EQ(*outcome, std::unexpected(*row.failure));
        else EXPECT_TRUE(outcome->has_value());
        // Success or failure, a stop publishes stopped exactly once; with a core that was never
        // started there is no stopping before it.
        EXPECT_EQ(statuses, std::vector<CoreStatus>{CoreStatus::stopped()});
    }
    // Four rows force an error but only two lines are expected, so some errors are not logged
    // under this opening.
    EXPECT_EQ(logs->startingWith(QStringLiteral("failed to stop bg core: ")).size(), 2u);
}

TEST_F(CoreServiceTest, RestartOutcomes) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    // The same codes are judged differently from a stop: UNAVAILABLE is a failure here, since a
    // restart needs a core, while DEADLINE_EXCEEDED passes as success. Among UNKNOWN errors the
    // message decides: `connection closed` fails with that text, an HTTP/2 error passes.
    const struct {
        int code;
        std::string message;
        std::optional<QString> failure;
    } table[] = {
        {2, "connection closed", QStringLiteral("connection closed")},
        {2, "HTTP/2 error: GOAWAY received", std::nullopt},
        {14, "failed to connect to all addresses", QStringLiteral("failed to connect to all addresses")},  // no core
        {4, "deadline", std::nullopt},
        {0, "", std::nullopt},  // a real restart
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        if (row.code != 0) failNext("Restart", row.code, row.message);
        // The last clearing comes just before the real restart, so the started status awaited at
        // the end can only be from it.
        statuses.clear();
        const auto outcome = await(service->restart(config, QStringLiteral("My profile"), false));
        ASSERT_TRUE(outcome.has_value());
        if (row.failure) {
            ASSERT_FALSE(outcome->has_value());
            EXPECT_EQ(*outcome->error().asFailure(), *row.failure);
        } else {
            EXPECT_TRUE(outcome->has_value());
        }
    }
    replyNext("Restart", {{"messageType", "ERROR_PARSING_CONFIG"}, {"message", "broken"}});
    const auto refused = await(service->restart(config, QStringLiteral("My profile"), false));
    ASSERT_TRUE(refused && !refused->has_value());
    EXPECT_EQ(*refused->error().asFailure(), QStringLiteral("ERROR_PARSING_CONFIG broken"));
    // Starts raise the signal; none of the restarts above does, whatever its outcome.
    EXPECT_TRUE(restartSignals.empty());
    // Six restarts were made, three of them successful, so four lines mean that an error taken as
    // success is logged as well.
    EXPECT_EQ(logs->startingWith(QStringLiteral("failed to restart bg core: ")).size(), 4u);
    waitForStatus(CoreStatus::started());  // only the core's status stream reports the restart
}

TEST_F(CoreServiceTest, SelectOutboundAndUrlTest) {
    ASSERT_TRUE(setUpCore());
    // A core that does not answer: the call's time limit ends it, and the error is raised.
    control({{"cmd", "force"}, {"method", "SelectOutbound"}, {"hang", true}});
    // The fixture sets this limit to 300 ms, so the hanging call ends soon. Only one call hangs:
    // the next one gets the core's own answer.
    auto selected = await(service->selectOutbound(QStringLiteral("select"), QStringLiteral("Frankfurt")));
    ASSERT_TRUE(selected && !selected->has_value());
    ASSERT_TRUE(selected->error().isRaised());
    EXPECT_TRUE(selected->error().asRaised()->as<GrpcError>()->is(grpc::StatusCode::DEADLINE_EXCEEDED));
    EXPECT_EQ(logs->startingWith(QStringLiteral("error selecting outbound: ")).size(), 1u);

    // Refusals are failures made of the code's name and the message.
    selected = await(service->selectOutbound(QStringLiteral("select"), QStringLiteral("Frankfurt")));
    ASSERT_TRUE(selected && !selected->has_value());
    EXPECT_EQ(*selected->error().asFailure(), QStringLiteral("FAILED the core is not running"));
    auto tested = await(service->urlTest(QStringLiteral("select")));
    ASSERT_TRUE(tested && !tested->has_value());
    EXPECT_EQ(*tested->error().asFailure(), QStringLiteral("FAILED the core is not running"));

    ASSERT_TRUE(startCore(*service, writeConfig()).has_value());
    // A finished start call does not mean a running core yet, and both calls below are refused
    // until it runs.
    waitForStatus(CoreStatus::started());
    selected = await(service->selectOutbound(QStringLiteral("select"), QStringLiteral("Frankfurt")));
    ASSERT_TRUE(selected && selected->has_value());
    tested = await(service->urlTest(QStringLiteral("select")));
    ASSERT_TRUE(tested && tested->has_value());
    failNext("UrlTest", 2, "broken");
    tested = await(service->urlTest(QStringLiteral("select")));
    ASSERT_TRUE(tested && !tested->has_value());
    EXPECT_TRUE(tested->error().isRaised());
    EXPECT_EQ(logs->startingWith(QStringLiteral("error in url test: ")).size(), 1u);
}

TEST_F(CoreServiceTest, LanAddressOrTheErrorsText) {
    auto lan = await(service->getLANIP());
    ASSERT_TRUE(lan && !lan->has_value());
    // With no client yet, the caller still gets a plain text, not a raised error.
    EXPECT_EQ(lan->error(), QStringLiteral("field 'fgClient' has not been initialized"));
    ASSERT_TRUE(setUpCore());
    // The machine's own address is not there on every machine: the core answers a set one.
    control({{"cmd", "lanIp"}, {"ip", "192.168.7.20"}});
    lan = await(service->getLANIP());
    ASSERT_TRUE(lan && lan->has_value());
    EXPECT_EQ((*lan)->ip(), "192.168.7.20");
    failNext("GetLANIP", 14, "gone");
    lan = await(service->getLANIP());
    ASSERT_TRUE(lan && !lan->has_value());
    EXPECT_EQ(lan->error(), QStringLiteral("gRPC Error (code: 14, codeName: UNAVAILABLE, message: gone)"));
    // Two of the three calls failed, and the one made without a client is logged like the one the
    // core answered with an error.
    EXPECT_EQ(logs->startingWith(QStringLiteral("failed to get LAN IP: ")).size(), 2u);
}

}  // namespace
}  // namespace zarvo::test
