// Set-up, options and configurations of the core service against the stand-in core.

#include "tavrikcore/service/service_fixture.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace zarvo::test {
namespace {

// Runs a set-up and adds its outcome to `into` when it ends.
QCoro::Task<> collectOutcome(std::shared_ptr<TavrikCoreService> service, std::vector<TavrikCoreService::SetupOutcome>* into) {
    auto setting = service->setup();
    into->push_back(co_await setting);
}

// The outcome of `init`, or none when it did not end in time.
std::optional<TavrikCoreService::SetupOutcome> runInit(TavrikCoreService& service) {
    return await(service.init());
}

TEST_F(CoreServiceTest, InitSetsUpOneLogAndOneStatusListenerAndRaisesTheRestartSignal) {
    const auto outcome = runInit(*service);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->has_value());
    EXPECT_EQ(logs->count(QStringLiteral("Tavrik-core setup done")), 1);
    EXPECT_EQ(restartSignals, std::vector<int>{1});
    EXPECT_EQ(service->listeners().keys(), (QStringList{QStringLiteral("bgStatusListener"), QStringLiteral("fgLogListener")}));
    EXPECT_TRUE(waitUntil([&] { return coreListeners("status") == 1 && coreListeners("logs") == 1; }));
    // The current status first, then what the core reports when the listener connects.
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), CoreStatus::stopped());
    waitForStatus(CoreStatus::stopped(std::nullopt, QString()));
}

// Another program that holds the port and speaks no gRPC: the probe fails, and the core cannot
// listen.
class PortSquatter {
public:
    explicit PortSquatter(quint16 port) {
        _ok = _server.listen(QHostAddress(QStringLiteral("127.0.0.1")), port);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (auto* socket = _server.nextPendingConnection()) socket->abort();
        });
    }
    bool ok() const { return _ok; }

private:
    QTcpServer _server;
    bool _ok = false;
};

TEST_F(CoreServiceTest, InitYieldsTheCoresSetUpTextAndPublishesStopped) {
    PortSquatter squatter(port);
    ASSERT_TRUE(squatter.ok());

    const auto outcome = runInit(*service);
    ASSERT_TRUE(outcome.has_value());
    const QString text = QStringLiteral("failed to listen on 127.0.0.1:%1").arg(port);
    EXPECT_EQ(*outcome, std::unexpected(CoreSetupFailure::refused(text)));
    EXPECT_EQ(service->setupFailure(), CoreSetupFailure::refused(text));
    EXPECT_EQ(logs->startingWith(text).size(), 1u);
    EXPECT_EQ(logs->startingWith(text).front().level, log::Level::Error);
    EXPECT_EQ(statuses, std::vector<CoreStatus>{CoreStatus::stopped()});
    EXPECT_TRUE(restartSignals.empty());
    EXPECT_FALSE(service->coreInterface().isInitialized());
}

TEST_F(CoreServiceTest, OverlappingSetUpsShareOneRun) {
    std::vector<TavrikCoreService::SetupOutcome> outcomes;
    collectOutcome(service, &outcomes);
    collectOutcome(service, &outcomes);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_TRUE(outcomes[0].has_value());
    EXPECT_TRUE(outcomes[1].has_value());
    EXPECT_EQ(control({{"cmd", "setupInfo"}}).value("calls", 0), 1);
    EXPECT_TRUE(waitUntil([&] { return coreListeners("status") == 1 && coreListeners("logs") == 1; }));
    // A later set-up runs again (and finds the core serving).
    EXPECT_TRUE(setUpCore());
    EXPECT_EQ(logs->count(QStringLiteral("core is already started!"), std::nullopt, QStringLiteral("CoreInterfaceDesktop")), 1);
}

TEST_F(CoreServiceTest, OverlappingSetUpsShareOneFailure) {
    PortSquatter squatter(port);
    ASSERT_TRUE(squatter.ok());
    std::vector<TavrikCoreService::SetupOutcome> outcomes;
    for (int i = 0; i < 3; ++i) collectOutcome(service, &outcomes);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 3; }));
    const auto expected = std::unexpected(CoreSetupFailure::refused(QStringLiteral("failed to listen on 127.0.0.1:%1").arg(port)));
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome, expected);
}

TEST_F(CoreServiceTest, ChangeOptionsSendsTheDocumentOnBothClients) {
    ASSERT_TRUE(setUpCore());
    ASSERT_TRUE(waitForLogListener());
    const auto changed = await(service->changeOptions(SingboxConfigOption{}));
    ASSERT_TRUE(changed && changed->has_value());
    // One channel serves as both clients: the core receives the document twice.
    auto settingsChanged = [&] {
        int n = 0;
        for (const auto& m : *service->logBuffer()) n += m.message() == "settings changed";
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return settingsChanged() == 2; }));
    EXPECT_EQ(logs->count(QStringLiteral("changing options")), 1);
}

TEST_F(CoreServiceTest, ChangeOptionsOutcomes) {
    ASSERT_TRUE(setUpCore());
    // Nothing serves on either call: still a success.
    failNext("ChangeTavrikSettings", 14, "failed to connect to all addresses");
    failNext("ChangeTavrikSettings", 14, "failed to connect to all addresses");
    auto outcome = await(service->changeOptions(SingboxConfigOption{}));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->has_value());
    EXPECT_EQ(logs->startingWith(QStringLiteral("foreground core is not started yet! ")).size(), 1u);
    EXPECT_EQ(logs->startingWith(QStringLiteral("background core changeTavrikSettings skipped: ")).size(), 1u);

    // A refusal of the foreground call is the failure, and the background call is not made.
    replyNext("ChangeTavrikSettings", {{"messageType", "ERROR_PARSING_CONFIG"}, {"message", "bad dns"}});
    failNext("ChangeTavrikSettings", 13, "left for the next caller");
    outcome = await(service->changeOptions(SingboxConfigOption{}));
    ASSERT_TRUE(outcome.has_value() && !outcome->has_value());
    EXPECT_FALSE(outcome->error().isRaised());
    EXPECT_EQ(*outcome->error().asFailure(), QStringLiteral("ERROR_PARSING_CONFIG bad dns"));
    tcore::ChangeTavrikSettingsRequest probe;
    probe.set_tavriksettingsjson("{}");
    const auto next = await(client()->changeTavrikSettings(probe));
    ASSERT_TRUE(next && !next->has_value());
    EXPECT_EQ(next->error().code, 13);

    // Any other error of the foreground call is raised.
    failNext("ChangeTavrikSettings", 2, "boom");
    outcome = await(service->changeOptions(SingboxConfigOption{}));
    ASSERT_TRUE(outcome.has_value() && !outcome->has_value());
    ASSERT_TRUE(outcome->error().isRaised());
    EXPECT_EQ(*outcome->error().asRaised()->as<GrpcError>(), (GrpcError{2, QStringLiteral("boom")}));
}

TEST_F(CoreServiceTest, ValidationSetsUpAgainOnlyWhenTheCoreCannotBeReached) {
    const QString fixture = QStringLiteral(ZARVO_TEST_FIXTURES "/core/config.json");
    const QString config = home.file(QStringLiteral("validated.json"));
    // No set-up yet: the first call cannot be made, the set-up runs once, the second call succeeds.
    auto outcome = await(service->validateConfigByPath(config, fixture));
    ASSERT_TRUE(outcome && outcome->has_value()) << (outcome ? outcome->error().toString().toStdString() : "");
    EXPECT_TRUE(QFile::exists(config));
    EXPECT_EQ(control({{"cmd", "setupInfo"}}).value("calls", 0), 1);

    // A call that cannot reach the core: set up again (the core is found serving) and send the same
    // request.
    failNext("Parse", 14, "unavailable");
    QFile::remove(config);
    outcome = await(service->validateConfigByPath(config, fixture));
    ASSERT_TRUE(outcome && outcome->has_value());
    EXPECT_TRUE(QFile::exists(config));
    EXPECT_EQ(logs->count(QStringLiteral("core is already started!"), std::nullopt, QStringLiteral("CoreInterfaceDesktop")), 1);

    // The core's refusal is the failure; an error status the core answered with is raised as it
    // is, with no new set-up (the same content would fail the same way); an error of the second
    // attempt is raised.
    outcome = await(service->validateConfigByPath(config, home.file(QStringLiteral("missing.txt"))));
    ASSERT_TRUE(outcome && !outcome->has_value());
    EXPECT_TRUE(outcome->error().asFailure()->startsWith(QStringLiteral("FAILED cannot read")));
    const int setUps = control({{"cmd", "setupInfo"}}).value("calls", 0);
    failNext("Parse", 13, "Parse failed: boom");
    outcome = await(service->validateConfigByPath(config, fixture));
    ASSERT_TRUE(outcome && !outcome->has_value());
    ASSERT_TRUE(outcome->error().isRaised());
    EXPECT_EQ(*outcome->error().asRaised()->as<GrpcError>(), (GrpcError{13, QStringLiteral("Parse failed: boom")}));
    EXPECT_EQ(control({{"cmd", "setupInfo"}}).value("calls", 0), setUps);
    failNext("Parse", 14, "first");
    failNext("Parse", 14, "second");
    outcome = await(service->validateConfigByPath(config, fixture));
    ASSERT_TRUE(outcome && !outcome->has_value());
    ASSERT_TRUE(outcome->error().isRaised());
    EXPECT_EQ(outcome->error().asRaised()->as<GrpcError>()->message, QStringLiteral("second"));
}

TEST_F(CoreServiceTest, GenerateFullConfigYieldsTheContentOrTheRefusalOrRaises) {
    ASSERT_TRUE(setUpCore());
    const QString config = writeConfig();
    auto full = await(service->generateFullConfigByPath(config));
    ASSERT_TRUE(full && full->has_value());
    EXPECT_TRUE((*full)->contains(QStringLiteral("\"outbounds\"")));

    full = await(service->generateFullConfigByPath(home.file(QStringLiteral("none.json"))));
    ASSERT_TRUE(full && !full->has_value());
    EXPECT_TRUE(full->error().asFailure()->startsWith(QStringLiteral("FAILED cannot read")));

    failNext("Parse", 2, "no");
    full = await(service->generateFullConfigByPath(config));
    ASSERT_TRUE(full && !full->has_value());
    EXPECT_TRUE(full->error().isRaised());
}

}  // namespace
}  // namespace zarvo::test
