// The edition's key, mirror and pairing files, its subscription candidates and probes, the mirror
// refresh, the edition's profile step and pairing, against real files, a real profile stack with
// the stand-in core, and a loopback server that answers as the service does.

#include "features/profile/data/first_profile_values.h"
#include "features/profile/profile_test_env.h"
#include "features/tolvane/notifier/pairing_poller.h"
#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "support/log_capture.h"

#include <QFile>
#include <QFileInfo>

namespace zarvo::test {
namespace {

// Runs the service against files in a temporary home and a loopback server. The service and its
// files come from the container, while write() and read() go straight to the support folder, so a
// test can plant content that the service's own save calls would not produce. The endpoints belong
// to the fixture and reach the service through the provider override, so they have to be complete
// before the base setup runs.
class TolvaneTest : public ProfileStackTest {
protected:
    std::vector<state::Override> extraOverrides() override {
        return {tolvaneEndpointsProvider.overrideWith([this](state::Ref&) { return endpoints; })};
    }
    void SetUp() override {
        // The service's built-in addresses: two bases on the loopback server and a raw file.
        endpoints.primary = server.url(QString());
        // Both bases have the same origin, which lets the pairing test check that two fallback
        // addresses give one base.
        endpoints.fallbackText = QStringLiteral("http://127.0.0.1:1/a;http://127.0.0.1:1/b");
        endpoints.rawFallback = QStringLiteral("https://raw.zarvo.invalid/zarvo/x");
        endpoints.bot = QStringLiteral("https://bot.zarvo.invalid/zarvo_bot");
        // Plain http is accepted for this host alone. Without the entry the loopback server's own
        // addresses would be dropped like those of plain.example and evil.example.
        endpoints.policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
        // Short limits keep the tests with held or trickling answers quick, as each of those waits
        // until the limit runs out.
        endpoints.probeLimit = std::chrono::milliseconds(400);
        endpoints.pairingLimit = std::chrono::milliseconds(400);
        ProfileStackTest::SetUp();
    }
    std::shared_ptr<TolvaneService> service() { return container->read(tolvaneServiceProvider); }
    TolvaneFiles& files() { return service()->files(); }
    ZarvoAccess access() { return container->read(zarvoAccessProvider); }
    void write(const char* name, const QByteArray& bytes) {
        QFile file(home.file(QStringLiteral("support/") + QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const char* name) {
        QFile file(home.file(QStringLiteral("support/") + QString::fromLatin1(name)));
        // A file that cannot be opened reads as empty, so a non-empty result also shows that the
        // file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString sub(const QString& key) { return server.url(QStringLiteral("/zarvo/") + key); }
    void serveSubscription(const QString& key) { server.serve(("/zarvo/" + key).toStdString(), fixture(QStringLiteral("plain_links.txt"))); }
    std::vector<ProfileEntity> all() { return profiles(); }

    // The key, mirror and pairing files can be read and written by their owner only.
    void expectOwnerOnly(const char* name) {
        const auto perms = QFileInfo(home.file(QStringLiteral("support/") + QString::fromLatin1(name))).permissions();
        // The mask leaves only the read and write bits of group and others, so the owner's own
        // bits cannot fail the check.
        EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << name;
    }

    TolvaneEndpoints endpoints;
    LogCapture logs;
};

TEST_F(TolvaneTest, TheFilesAreReadStrictlyAndWrittenForTheUserOnly) {
    // The raw helpers build their paths from the home folder, so this must be the folder the
    // service uses, or they would work on different files.
    EXPECT_EQ(QDir(home.path()).filePath(QStringLiteral("support")), container->read(appDirectoriesProvider).requireValue().baseDir);
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K1")), {QStringLiteral("https://m.example/zarvo/K1")}).has_value());
    const auto key = files().storedKey();
    ASSERT_TRUE(key.has_value());
    // An ordered_json keeps insertion order, so begin() is the member written first; a plain json
    // object would sort "mirrors" ahead of "sub".
    EXPECT_EQ(key->begin().key(), "sub");
    EXPECT_EQ((*key)["mirrors"], nlohmann::ordered_json::array({"https://m.example/zarvo/K1"}));
    EXPECT_TRUE(key->contains("saved"));
    ASSERT_TRUE(files().saveMirrors({QStringLiteral("https://m.example/zarvo/K1")}).has_value());
    // Called for its side effect: with no pairing file yet, it makes an identity and stores it,
    // which gives the permission check below a file to look at.
    pairIds(files());
    expectOwnerOnly(TolvaneFiles::kKeyFile);
    expectOwnerOnly(TolvaneFiles::kMirrorsFile);
    expectOwnerOnly(TolvaneFiles::kPairFile);

    write(TolvaneFiles::kKeyFile, R"({"sub": "ftp://host/zarvo/K1"})");
    EXPECT_FALSE(files().storedKey().has_value());
    write(TolvaneFiles::kKeyFile, "{not json");
    EXPECT_FALSE(files().storedKey().has_value());
    // An FTP key is no key; this build has none of its own, so nothing is tried.
    write(TolvaneFiles::kKeyFile, R"({"sub": "ftp://host/zarvo/K1"})");
    // Having no key is a valid state and gives an empty list, not an error. Calling value() would
    // throw if the result were a failure.
    EXPECT_EQ(service()->subscriptionCandidates().value(), QStringList());

    // In a list the bad entries are dropped one by one and the good ones stay; an object in place
    // of the list, as below, leaves nothing.
    write(TolvaneFiles::kMirrorsFile, R"(["https://b.example/zarvo/K1", "word"])");
    EXPECT_EQ(files().storedMirrors(), QStringList{QStringLiteral("https://b.example/zarvo/K1")});
    write(TolvaneFiles::kMirrorsFile, R"({"mirrors": "https://b.example"})");
    EXPECT_EQ(files().storedMirrors(), QStringList());
}

TEST_F(TolvaneTest, TheCandidatesKeepTheKeysMirrorsInOrderWithoutRepeats) {
    const QString a = QStringLiteral("https://a.example/zarvo/K");
    const QString b = QStringLiteral("https://b.example/zarvo/K");
    const QString c = QStringLiteral("https://c.example/zarvo/Q");
    const QString d = QStringLiteral("https://d.example/zarvo/K");
    // The result takes the mirrors file first, then the key's own mirrors, then the key's address.
    // Here {b, c, plain} followed by {d, b} and a comes down to b, d, a.
    ASSERT_TRUE(files().saveMirrors({b, c, QStringLiteral("http://plain.example/zarvo/K")}).has_value());
    ASSERT_TRUE(files().saveKey(a, {d, b}).has_value());
    // The C mirror lacks the key's segment, the second B is a repeat, plain http on a host the
    // build does not allow is dropped.
    EXPECT_EQ(service()->subscriptionCandidates().value(), (QStringList{b, d, a}));

    // A "mirrors" value of the wrong type is an error in the key file, whereas the mirrors file
    // with a wrong shape just reads as empty.
    write(TolvaneFiles::kKeyFile, R"({"sub": "https://a.example/zarvo/K", "mirrors": "https://d.example"})");
    EXPECT_FALSE(service()->subscriptionCandidates().has_value());
    // The profile step passes that failure on.
    auto failed = std::make_shared<std::optional<QString>>();
    // The lambda captures nothing and takes the shared pointer by value, so the coroutine frame
    // keeps the result alive across the suspension. An empty string means the step ended without
    // throwing, which the comparison with the error text would then expose.
    auto keep = [](QCoro::Task<bool> step, std::shared_ptr<std::optional<QString>> into) -> QCoro::Task<> {
        try {
            co_await step;
            *into = QString();
        } catch (const std::exception& e) {
            *into = QString::fromUtf8(e.what());
        }
    };
    repository();
    auto watching = keep(ensureTolvaneProfile(*container), failed);
    ASSERT_TRUE(waitUntil([&] { return failed->has_value(); }));
    EXPECT_EQ(**failed, QStringLiteral("\"mirrors\" is not a list"));
}

TEST_F(TolvaneTest, ProbesCountOnlyANonBlankSubscriptionAndGiveUpInTime) {
    server.serve("/ok", QByteArray("vless://x"));
    server.serve("/blank", QByteArray("  \n "));
    server.serve("/paid", SubscriptionServer::Route{402, {}, "pay", false});
    server.serve("/slow", SubscriptionServer::Route{200, {}, "", true});
    const struct {
        const char* path;
        // HTTP errors keep their status, while 0 stands for no usable answer: a 200 with only
        // white space, or a server that does not finish within the 400 ms limit.
        int status;
    } cases[] = {{"/ok", 200}, {"/blank", 0}, {"/paid", 402}, {"/missing", 404}, {"/slow", 0}};
    for (const auto& c : cases) EXPECT_EQ(run(service()->probe(server.url(QString::fromLatin1(c.path)))), c.status) << c.path;
    EXPECT_EQ(run(service()->probe(QStringLiteral("not an address"))), 0);
    EXPECT_EQ(server.raw().requests().front().header("User-Agent"), "Zarvo");
}

TEST_F(TolvaneTest, APickSkipsAnExpiredMirrorAndRefreshesTheMirrorsOfTheOneThatAnswers) {
    serveSubscription(QStringLiteral("K"));
    server.serve("/old/zarvo/K", SubscriptionServer::Route{402, {}, "", false});
    server.serve("/zarvo/K/mirrors", QByteArray(R"({"mirrors": ["https://n.example/zarvo/K", "http://evil.example/zarvo/K", 7]})"));
    // The key's mirror comes before its own address, so the pick meets the 402 first and has to go
    // on to the address that answers.
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {server.url(QStringLiteral("/old/zarvo/K"))}).has_value());
    const auto picked = run(service()->pickSubscriptionUrl());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->url, std::optional<QString>(sub(QStringLiteral("K"))));
    // One expired mirror does not mark the key as expired as long as another candidate answers.
    EXPECT_FALSE(picked->expired);
    EXPECT_NE(access(), ZarvoAccess::expired);
    // The pick does not wait for the mirror refresh it starts, so the file may still be empty when
    // the result is back.
    ASSERT_TRUE(waitUntil([&] { return !files().storedMirrors().isEmpty(); }));
    // Of the three entries served, the plain http one on a host that is not allowed and the number
    // 7 are left out.
    EXPECT_EQ(files().storedMirrors(), QStringList{QStringLiteral("https://n.example/zarvo/K")});

    // An empty list or a refused answer keeps the file.
    server.serve("/zarvo/K/mirrors", QByteArray(R"({"mirrors": []})"));
    // The refresh must be finished before the route changes, or it could receive the 500 meant for
    // the next call.
    ASSERT_TRUE(awaitDone(service()->refreshMirrors(sub(QStringLiteral("K")))));
    server.serve("/zarvo/K/mirrors", SubscriptionServer::Route{500, {}, "", false});
    ASSERT_TRUE(awaitDone(service()->refreshMirrors(sub(QStringLiteral("K")))));
    EXPECT_EQ(files().storedMirrors(), QStringList{QStringLiteral("https://n.example/zarvo/K")});
}

TEST_F(TolvaneTest, AMirrorThatTricklesItsAnswerIsGivenUpInTimeAndTheNextAddressAnswers) {
    serveSubscription(QStringLiteral("K"));
    // The status and the text would both pass as a subscription, so only the time limit can rule
    // this mirror out.
    server.serve("/slow/zarvo/K", SubscriptionServer::Route{200, {}, "vless://x", false, true});
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {server.url(QStringLiteral("/slow/zarvo/K"))}).has_value());
    const auto picked = run(service()->pickSubscriptionUrl());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->url, std::optional<QString>(sub(QStringLiteral("K"))));
    // One hit shows that the slow address was tried before the good one and not tried again after
    // it timed out.
    EXPECT_EQ(server.hits("/slow/zarvo/K"), 1u);
}

TEST_F(TolvaneTest, AnExpiredKeyEverywhereShowsAsExpired) {
    server.serve("/zarvo/K", SubscriptionServer::Route{402, {}, "", false});
    // The mirror gives no usable answer and the key's own address gives 402. With nothing better
    // among the candidates, that one 402 makes the key expired.
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {QStringLiteral("http://127.0.0.1:1/zarvo/K")}).has_value());
    EXPECT_FALSE(run(ensureTolvaneProfile(*container)));
    EXPECT_EQ(access(), ZarvoAccess::expired);
    EXPECT_TRUE(all().empty());
}

TEST_F(TolvaneTest, AFreshInstallNeedsAKeyAndTouchesNothing) {
    repository();
    EXPECT_FALSE(run(ensureTolvaneProfile(*container)));
    EXPECT_EQ(access(), ZarvoAccess::needKey);
    EXPECT_TRUE(all().empty());
    // The built-in primary address points at this server, so a count of zero shows that without a
    // key not even the built-in addresses are asked.
    EXPECT_EQ(server.raw().count(), 0u);
}

// Both stored profiles carry the edition's override, so the name cannot tell them apart; the
// address has to. The copy under /zarvo/OLD goes, /own stays, and the new key's profile is added,
// which leaves two.
TEST_F(TolvaneTest, TheEditionProfileIsCreatedActiveAndStaleServiceCopiesGoButTheUsersOwnStays) {
    serveSubscription(QStringLiteral("OLD"));
    serveSubscription(QStringLiteral("K"));
    server.serve("/own", fixture(QStringLiteral("plain_links.txt")));
    // A user's own profile named like the edition's, and an older copy of the service's, active.
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/own")), tolvaneUserOverride())).has_value());
    ASSERT_TRUE(run(repository()->upsertRemote(sub(QStringLiteral("OLD")), tolvaneUserOverride())).has_value());
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {}).has_value());

    EXPECT_TRUE(run(ensureTolvaneProfile(*container)));
    EXPECT_EQ(access(), ZarvoAccess::ok);
    const auto list = all();
    QStringList urls;
    for (const auto& p : list) urls << p.asRemote()->url;
    EXPECT_EQ(urls.size(), 2) << urls.join(u' ').toStdString();
    EXPECT_TRUE(urls.contains(server.url(QStringLiteral("/own"))));
    EXPECT_TRUE(urls.contains(sub(QStringLiteral("K"))));
    const auto active = run(firstActiveProfile(repository()));
    // The first test is for the query having succeeded, the second for a profile having been
    // found; both are needed before the double dereference.
    ASSERT_TRUE(active && *active);
    EXPECT_EQ((*active)->asRemote()->url, sub(QStringLiteral("K")));
    EXPECT_EQ((*active)->userOverride(), std::optional<UserOverride>(tolvaneUserOverride()));
    EXPECT_EQ(tolvaneUserOverride().updateInterval, std::optional<qint64>(6));
}

TEST_F(TolvaneTest, ALegacyProfileGivesTheKeyThatTheSameRunProbes) {
    serveSubscription(QStringLiteral("L"));
    ASSERT_TRUE(run(repository()->upsertRemote(sub(QStringLiteral("L")))).has_value());
    // Counted after the profile is stored, because storing it may already have fetched the same
    // address.
    const auto before = server.hits("/zarvo/L");
    EXPECT_TRUE(run(ensureTolvaneProfile(*container)));
    EXPECT_EQ(tolvane::jsonText(files().storedKey()->at("sub")), sub(QStringLiteral("L")));
    EXPECT_GT(server.hits("/zarvo/L"), before);
    // The legacy profile already has the key's address, so the step keeps one profile and does not
    // add a second.
    EXPECT_EQ(all().size(), 1u);
}

TEST_F(TolvaneTest, AFailedFetchStillLeavesSomeProfileActive) {
    // The text is not blank, so the probe accepts it and access becomes ok. Only the later
    // download finds no configuration in it, which is why the step returns false while access is
    // ok.
    server.serve("/zarvo/K", QByteArray("this is no configuration"));
    server.serve("/one", fixture(QStringLiteral("plain_links.txt")));
    server.serve("/two", fixture(QStringLiteral("plain_links.txt")));
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/one")))).has_value());
    ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/two")))).has_value());
    db::ProfileEntriesCompanion inactive;
    inactive.active = false;
    // Switches every profile off by hand, so the active one found at the end must have been chosen
    // by the step itself.
    for (const auto& p : all()) ASSERT_TRUE(dataSource()->edit(p.id(), inactive).has_value());
    ASSERT_FALSE(run(firstActiveProfile(repository())).value().has_value());
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {}).has_value());

    EXPECT_FALSE(run(ensureTolvaneProfile(*container)));
    EXPECT_EQ(access(), ZarvoAccess::ok);
    const auto active = run(firstActiveProfile(repository()));
    ASSERT_TRUE(active && *active);
    // The fallback takes the first profile in the list.
    EXPECT_EQ((*active)->id(), all().front().id());
}

TEST_F(TolvaneTest, OverlappingRunsShareOneRun) {
    serveSubscription(QStringLiteral("K"));
    ASSERT_TRUE(files().saveKey(sub(QStringLiteral("K")), {}).has_value());
    repository();
    auto first = std::make_shared<std::optional<bool>>();
    auto second = std::make_shared<std::optional<bool>>();
    const auto keep = [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
        *into = co_await task;
    };
    // Both calls are made with no wait between them, so the second arrives while the first is
    // still under way.
    auto a = keep(ensureTolvaneProfile(*container), first);
    auto b = keep(ensureTolvaneProfile(*container), second);
    ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(**first);
    EXPECT_TRUE(**second);
    // One probe and one download, one stored profile.
    const auto requests = server.raw().requests();
    // The exact comparison leaves out /zarvo/K/mirrors, so a mirror refresh does not disturb the
    // count.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.target == "/zarvo/K"; }), 2);
    EXPECT_EQ(all().size(), 1u);
}

TEST_F(TolvaneTest, APairingIdentityIsKeptOnlyWhenWellFormed) {
    const auto fresh = pairIds(files());
    EXPECT_EQ(fresh.code.size(), 10);
    EXPECT_EQ(fresh.token.size(), 16);
    // The second call reads back what the first stored; a new random identity on each call would
    // break a pairing in progress.
    EXPECT_EQ(pairIds(files()), fresh);
    const struct {
        const char* file;
        bool kept;
    } cases[] = {
        {R"({"code": "abcde", "token": "abcdefghijkmnpqr"})", false},
        {R"({"code": "abcdef", "token": "abcdefghijkmnpqr"})", true},
        {R"({"code": "abcdef/../x", "token": "abcdefghijkmnpqr"})", false},
        {R"({"code": "abcdef", "token": "short"})", false},
        {R"({"code": "abcdef", "token": "abcdefghijkmnpqr&x=1"})", false},
        {"[1, 2]", false},
    };
    for (const auto& c : cases) {
        write(TolvaneFiles::kPairFile, c.file);
        const auto ids = pairIds(files());
        // A replacement code has ten characters, so it can never equal the six of "abcdef" by
        // chance.
        EXPECT_EQ(ids.code == u"abcdef", c.kept) << c.file;
        if (!c.kept) {
            EXPECT_EQ(ids.code.size(), 10) << c.file;
        }
    }
    for (QChar ch : randomPairText(200)) EXPECT_TRUE(QStringView(kPairAlphabet).contains(ch));
}

TEST_F(TolvaneTest, PairingBasesAreOriginsWithoutRepeatsOrTheRawFileHost) {
    ASSERT_TRUE(files().saveMirrors({QStringLiteral("https://m.example/zarvo/K"), QStringLiteral("https://m.example/other"),
                                     QStringLiteral("https://raw.zarvo.invalid/zarvo/y")})
                    .has_value());
    // Mirrors come first, then the primary address, then the fallbacks. The two m.example
    // addresses give one origin, as do the two fallbacks, and the raw file's host is left out even
    // when it is listed as a mirror.
    EXPECT_EQ(service()->pairingBases(),
              (QStringList{QStringLiteral("https://m.example"), server.url(QString()), QStringLiteral("http://127.0.0.1:1")}));
}

TEST_F(TolvaneTest, APollEndsAtA404AndSavesOnlyAWellFormedKey) {
    const PairIds ids{QStringLiteral("abcdefghij"), QStringLiteral("abcdefghijkmnpqr")};
    const std::string path = "/zarvo/pair/abcdefghij";
    // No key yet: the pass ends at the first base.
    EXPECT_FALSE(run(service()->pollPairing(ids.code, ids.token)));
    EXPECT_EQ(server.hits(path), 1u);
    // The code travels in the path and the token in the query parameter t.
    EXPECT_EQ(server.raw().requests().back().target, path + "?t=abcdefghijkmnpqr");

    // An FTP address and an address on a host the build does not allow are passed over.
    server.serve(path, QByteArray(R"({"sub": "ftp://x/zarvo/K"})"));
    EXPECT_FALSE(run(service()->pollPairing(ids.code, ids.token)));
    server.serve(path, QByteArray(R"({"sub": "http://evil.example/zarvo/K"})"));
    EXPECT_FALSE(run(service()->pollPairing(ids.code, ids.token)));
    // Scheme and host are allowed here, so it is the form that is refused: a query follows the key
    // segment.
    server.serve(path, QByteArray(R"({"sub": "http://127.0.0.1:1/zarvo/K?x=1"})"));
    EXPECT_FALSE(run(service()->pollPairing(ids.code, ids.token)));
    // Checked after all three refusals, so none of them may have written a key.
    EXPECT_FALSE(files().storedKey().has_value());

    const QString good = sub(QStringLiteral("K9"));
    server.serve(path, QString(R"({"sub": "%1", "mirrors": ["https://n.example/zarvo/K9", "http://evil.example/zarvo/K9"]})")
                           .arg(good)
                           .toUtf8());
    EXPECT_TRUE(run(service()->pollPairing(ids.code, ids.token)));
    const auto key = files().storedKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(tolvane::jsonText(key->at("sub")), good);
    // The mirrors are filtered on their own: the plain http one is dropped without costing the key
    // or the other mirror.
    EXPECT_EQ(key->at("mirrors"), nlohmann::ordered_json::array({"https://n.example/zarvo/K9"}));
    EXPECT_FALSE(read(TolvaneFiles::kKeyFile).isEmpty());
    // Neither the pairing token nor the key reaches a log line.
    EXPECT_FALSE(logs.anyContains(ids.token)) << logs.lines().join(u'\n').toStdString();
    // K9 occurs in the key's address and in both mirrors, so logging any of them in full would
    // show up here.
    EXPECT_FALSE(logs.anyContains(QStringLiteral("K9"))) << logs.lines().join(u'\n').toStdString();
}

// Time moves only through the manual clock, and a pass ends only when the test sets its answer, so
// a tick can be made to fall inside a running pass.
TEST(PairingPollerTest, ATickWhileAPassRunsIsSkippedAndTheKeyEndsThePolling) {
    state::ManualScheduler clock;
    int passes = 0;
    int keys = 0;
    std::optional<state::OneShot<bool>> pending;
    auto poller = std::make_shared<PairingPoller>(
        clock,
        [&]() -> QCoro::Task<bool> {
            ++passes;
            pending.emplace();
            // The pass waits on its own copy, which shares its state with the one the test sets,
            // so replacing the optional's content for a later pass cannot pull it away.
            auto answer = *pending;
            const bool got = co_await answer;
            co_return got;
        },
        [&] { ++keys; });
    poller->start();
    // The first pass comes one full period of 3000 ms after the start, not at once: 2999 ms give
    // none and one more gives the first.
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(passes, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(passes, 1);
    clock.advance(std::chrono::seconds(9));  // three ticks while the first pass runs
    EXPECT_EQ(passes, 1);
    pending->set(false);
    // Setting the answer does not finish the pass on the spot. If the clock moved on before it
    // ended, the next tick would be skipped too.
    ASSERT_TRUE(waitUntil([&] { return !poller->passRunning(); }));
    clock.advance(std::chrono::seconds(3));
    // Skipped ticks are not made up for: after three of them, one more period brings one more
    // pass.
    EXPECT_EQ(passes, 2);
    pending->set(true);
    ASSERT_TRUE(waitUntil([&] { return poller->keyReceived(); }));
    // Thirty seconds would hold ten more ticks, and none may start a pass or report the key again.
    clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(keys, 1);
    // Nothing is left scheduled, so the timer itself has been cancelled and is not merely being
    // ignored.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace zarvo::test
