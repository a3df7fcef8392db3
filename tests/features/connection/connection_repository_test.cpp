#include "features/connection/connection_test_env.h"
#include "features/settings/data/config_option_repository.h"
#include "singbox/options/config_options.h"

#include <QDirIterator>
#include <QFile>

namespace zarvo {
namespace {

using test::ConnectionStackTest;
using test::waitUntil;
using Json = nlohmann::json;

class ConnectionRepositoryTest : public ConnectionStackTest {
protected:
    void SetUp() override {
        ConnectionStackTest::SetUp();
        if (HasFatalFailure()) return;
        profile = addProfile(QStringLiteral("Alpha"));
        // The stream repeats a status now and then (a replay, the service's own report before the
        // core's): only changes are kept.
        _statuses = connectionRepository()->watchConnectionStatus().listen({[this](const ConnectionStatus& status) {
                                                                               if (last != status) statuses.push_back(status);
                                                                               last = status;
                                                                           },
                                                                           {},
                                                                           {}});
        ASSERT_TRUE(waitUntil([&] { return !statuses.empty(); }));
        statuses.clear();
    }

    ConnectionResult connect() { return run(connectionRepository()->connect(*profile, true)); }
    bool waitForStatuses(const std::vector<ConnectionStatus>& expected) {
        const bool arrived = waitUntil([&] { return statuses.size() >= expected.size(); });
        EXPECT_EQ(statuses, expected);
        statuses.clear();
        return arrived;
    }
    int setUps() const { return logs.count(QStringLiteral("ConnectionRepositoryImpl"), QStringLiteral("setting up singbox")); }
    int optionsReceived() { return core({{"cmd", "options"}}).value("received", -1); }
    // What the core holds, in the form the app sent it.
    Json coreOptions() { return core({{"cmd", "options"}})["options"]; }
    static Json asJson(const SingboxConfigOption& options) { return Json::parse(options.toJson().dump()); }
    QString boxLog() {
        QFile file(QDir(container->read(appDirectoriesProvider).requireValue().workingDir).filePath(QStringLiteral("box.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::optional<ProfileEntity> profile;
    std::vector<ConnectionStatus> statuses;
    std::optional<ConnectionStatus> last;

private:
    state::Subscription _statuses;
};

TEST_F(ConnectionRepositoryTest, ConnectSetsUpOnceStartsTheProfileAndReconnectRestartsIt) {
    ASSERT_TRUE(connect().has_value());
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));
    EXPECT_TRUE(boxLog().contains(QStringLiteral("core started with \"") + profile->name() + QLatin1Char('"')));
    ASSERT_TRUE(connectionRepository()->lastAppliedOptions().has_value());
    EXPECT_EQ(coreOptions(), asJson(*connectionRepository()->lastAppliedOptions()));

    ASSERT_TRUE(run(connectionRepository()->disconnect()).has_value());
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::disconnecting(), ConnectionStatus::disconnected()}));
    ASSERT_TRUE(connect().has_value());
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));

    const int sent = optionsReceived();
    ASSERT_TRUE(run(connectionRepository()->reconnect(*profile, true)).has_value());
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::disconnecting(), ConnectionStatus::connecting(), ConnectionStatus::connected()}))
        << "a restart bounces without passing through disconnected";
    EXPECT_GT(optionsReceived(), sent);
    EXPECT_EQ(setUps(), 1) << "two connects and a reconnect set the core up once";
}

TEST_F(ConnectionRepositoryTest, AFailedSetUpIsTriedAgainByTheNextConnect) {
    failingSetUps = 1;
    const int sent = optionsReceived();
    const auto failed = connect();
    ASSERT_FALSE(failed.has_value());
    ASSERT_TRUE(failed.error().isUnexpected());
    EXPECT_TRUE(failed.error().toString().contains(QStringLiteral("the folders are gone"))) << failed.error().toString().toStdString();
    EXPECT_EQ(optionsReceived(), sent) << "nothing is sent after a failed set-up";

    ASSERT_TRUE(connect().has_value());
    EXPECT_EQ(setUps(), 2);
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));
}

TEST_F(ConnectionRepositoryTest, ARefusedDocumentIsLoggedAndNotRecordedAndTheStartGoesOn) {
    core({{"cmd", "force"},
          {"method", "ChangeTavrikSettings"},
          {"reply", {{"coreState", "STOPPED"}, {"messageType", "ERROR_PARSING_CONFIG"}, {"message", "bad options"}}}});
    ASSERT_TRUE(connect().has_value());
    EXPECT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));
    EXPECT_FALSE(connectionRepository()->lastAppliedOptions().has_value());
    bool logged = false;
    for (const auto& r : logs.records())
        logged = logged || (r.loggerName == u"ConnectionRepositoryImpl" && r.level == log::Level::Warning &&
                            r.error && r.error->toString().contains(QStringLiteral("bad options")));
    EXPECT_TRUE(logged);
}

// A profile row whose id was changed behind the app's back names no file outside the profile folder.
TEST_F(ConnectionRepositoryTest, AnIdThatNamesAPathIsRefusedBeforeTheCoreStarts) {
    for (const char* id : {"../../outside", "configs/../../x", ".."}) {
        LocalProfileEntity tampered = *profile->asLocal();
        tampered.id = QString::fromLatin1(id);
        for (const bool again : {false, true}) {
            const auto failed = run(again ? connectionRepository()->reconnect(ProfileEntity(tampered), true)
                                          : connectionRepository()->connect(ProfileEntity(tampered), true));
            ASSERT_FALSE(failed.has_value()) << id;
            EXPECT_EQ(failed.error(), ConnectionFailure::unexpected(QStringLiteral("invalid profile id [%1]").arg(id)));
        }
    }
    EXPECT_FALSE(boxLog().contains(QStringLiteral("core started")));
}

// What the app and its core wrote while adding and starting a profile (database, profile file,
// logs) is open to its user alone, in folders of that user alone.
TEST_F(ConnectionRepositoryTest, TheFilesOfTheAppAndItsCoreAreTheUsersOnly) {
    ASSERT_TRUE(connect().has_value());
    ASSERT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));
    const auto dirs = container->read(appDirectoriesProvider).requireValue();
    QStringList seen;
    for (const QString& root : {dirs.workingDir, PlatformFolders::under(home.path()).library}) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList entries{root};
        while (it.hasNext()) entries << it.next();
        for (const QString& entry : entries) {
            const QFileInfo info(entry);
            const auto mode = QFile::permissions(entry);
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            EXPECT_FALSE(mode & others) << entry.toStdString() << " is open to others";
            seen << info.fileName();
        }
    }
    for (const QString& expected : {QStringLiteral("box.log"), QStringLiteral("db.sqlite"), QStringLiteral("db.sqlite-wal"),
                                    QStringLiteral("configs"), profile->id() + QStringLiteral(".json")})
        EXPECT_TRUE(seen.contains(expected)) << expected.toStdString() << " in " << seen.join(' ').toStdString();
}

TEST_F(ConnectionRepositoryTest, StartFailuresComeBackAsConnectionFailures) {
    struct Case {
        Json force;
        ConnectionFailure expected;
    };
    const auto refused = [](const char* message) {
        return Json{{"reply", {{"coreState", "STOPPED"}, {"messageType", "START_SERVICE"}, {"message", message}}}};
    };
    const std::vector<Case> cases{
        {refused("permission denied"),
         ConnectionFailure::missingVpnPermission(QStringLiteral("failed to start core START_SERVICE permission denied"))},
        {refused("no route"),
         ConnectionFailure::unexpected(QStringLiteral("startFailed - failed to start core START_SERVICE no route"))},
        {Json{{"code", 14}, {"message", "down"}}, ConnectionFailure::unexpected(QStringLiteral("background core is not started yet!"))},
    };
    for (const auto& c : cases) {
        Json force = c.force;
        force["cmd"] = "force";
        force["method"] = "Start";
        core(force);
        const auto failed = connect();
        ASSERT_FALSE(failed.has_value()) << c.force.dump();
        EXPECT_EQ(failed.error(), c.expected);
        ASSERT_TRUE(waitUntil([&] { return !statuses.empty() && statuses.back().is<ConnectionStatus::Disconnected>(); }));
        statuses.clear();
    }
}

TEST_F(ConnectionRepositoryTest, ConsentsAreAskedForInTheirOrderOnlyWhenAChainNeedsThem) {
    using O = singbox::ConfigOptions;
    struct Case {
        ChainStatus chain;
        ChainMode extraSecurity;
        ChainMode unblocker;
        bool warpGiven;
        std::deque<bool> answers;
        QStringList asked;
        std::optional<ConnectionFailure> failure;
        bool warpAfter;
    };
    const auto warp = ChainMode::warp;
    const auto psiphon = ChainMode::psiphon;
    const auto profileMode = ChainMode::profile;
    const std::vector<Case> cases{
        {ChainStatus::off, warp, psiphon, false, {}, {}, std::nullopt, false},
        {ChainStatus::unblocker, warp, psiphon, false, {true, true}, {"warp", "psiphon"}, std::nullopt, true},
        {ChainStatus::unblocker, warp, psiphon, false, {false}, {"warp"}, ConnectionFailure::missingWarpLicense(), false},
        {ChainStatus::unblocker, warp, psiphon, false, {true, false}, {"warp", "psiphon"},
         ConnectionFailure::missingPsiphonLicense(), true},
        // Both layers' modes count, whichever layer is on.
        {ChainStatus::extraSecurity, profileMode, warp, false, {true}, {"warp"}, std::nullopt, true},
        {ChainStatus::extraSecurity, warp, warp, true, {}, {}, std::nullopt, true},
        {ChainStatus::extraSecurity, profileMode, profileMode, false, {}, {}, std::nullopt, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        container->notifier(O::chainStatus)->update(c.chain);
        container->notifier(O::extraSecurityMode)->update(c.extraSecurity);
        container->notifier(O::unblockerMode)->update(c.unblocker);
        container->notifier(Preferences::warpConsentGiven)->update(c.warpGiven);
        container->notifier(Preferences::psiphonConsentGiven)->update(false);
        dialogs->calls.clear();
        dialogs->answers = c.answers;
        const int sent = optionsReceived();

        const auto applied = run(connectionRepository()->applyConfigOption(*profile));
        EXPECT_EQ(dialogs->calls, c.asked) << i;
        if (c.failure) {
            ASSERT_FALSE(applied.has_value()) << i;
            EXPECT_EQ(applied.error(), *c.failure) << i;
            EXPECT_EQ(optionsReceived(), sent) << i << ": nothing is sent without the consent";
        } else {
            EXPECT_TRUE(applied.has_value()) << i;
            EXPECT_GT(optionsReceived(), sent) << i;
        }
        // An agreement is stored; a refusal leaves the consent as it was.
        EXPECT_EQ(container->read(Preferences::warpConsentGiven), c.warpAfter) << i;
        EXPECT_EQ(container->read(Preferences::psiphonConsentGiven), c.asked.contains(QStringLiteral("psiphon")) && !c.failure) << i;
    }
}

// A profile is validated with its own options; a running core gets the running connection's back.
TEST_F(ConnectionRepositoryTest, AValidationLeavesTheRunningConnectionsOptionsInTheCore) {
    ASSERT_TRUE(connect().has_value());
    ASSERT_TRUE(waitForStatuses({ConnectionStatus::connecting(), ConnectionStatus::connected()}));
    const auto running = connectionRepository()->lastAppliedOptions();
    ASSERT_TRUE(running.has_value());

    server.serve("/other", test::fixture(QStringLiteral("plain_links.txt")));
    UserOverride fragment;
    fragment.enableFragment = true;
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/other")), fragment)).has_value());
    std::optional<ProfileEntity> other;
    for (const auto& p : profiles())
        if (p.id() != profile->id()) other = p;
    ASSERT_TRUE(other.has_value());
    const auto otherOptions = container->read(configOptionRepositoryProvider)->fullOptionsOverrided(other->profileOverride());
    ASSERT_TRUE(otherOptions.has_value());
    ASSERT_NE(asJson(*otherOptions), asJson(*running)) << "the validated profile has options of its own";

    EXPECT_EQ(coreOptions(), asJson(*running));

    // A stopped core is left with what the validation sent.
    ASSERT_TRUE(run(connectionRepository()->disconnect()).has_value());
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/other")), fragment)).has_value());
    EXPECT_EQ(coreOptions(), asJson(*otherOptions));
}

}  // namespace
}  // namespace zarvo
