// The profile repository over the real pieces: the database, a loopback subscription server and
// the stand-in core on its own port. A profile is stored only after the core accepted it.

#include "features/profile/data/profile_repository_impl.h"

#include "support/log_capture.h"
#include "features/profile/profile_test_support.h"
#include "features/profile/profile_test_env.h"
#include "features/settings/data/config_option_repository.h"
#include "utils/error_presenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Json = nlohmann::ordered_json;

class ProfileRepositoryTest : public test::ProfileStackTest {
protected:
    // Adds the profile at this path, or updates it when the same address is stored already; the
    // update tests rely on calling it twice. Without an override argument, a stored override is
    // kept.
    ProfileResult<void> addUrl(const QString& path, std::optional<UserOverride> user = std::nullopt) {
        return run(repository()->upsertRemote(server.url(path), std::move(user)));
    }
    // Returns a reference into _list, which the next call fills anew. A test that compares a state
    // before and after must copy the result first, as those with a "before" value do. The throw is
    // needed because a failed EXPECT lets the code run on, and front() of an empty list is
    // undefined.
    const RemoteProfileEntity& onlyRemote() {
        _list = profiles();
        EXPECT_EQ(_list.size(), 1u);
        if (_list.empty() || !_list.front().asRemote()) throw std::runtime_error("no remote profile");
        return *_list.front().asRemote();
    }
    // The outbound tags of a stored profile file.
    QStringList outboundTags(const QString& id) {
        // Parsing runs with exceptions switched off, so a missing or broken file yields a value
        // that is not an object and the list stays empty. An outbound without a tag adds an empty
        // string, which keeps the count right.
        const Json config = Json::parse(profileFile(id).toStdString(), nullptr, false);
        QStringList tags;
        if (config.is_object() && config.contains("outbounds"))
            for (const auto& o : config["outbounds"]) tags << QString::fromStdString(o.value("tag", ""));
        return tags;
    }
    // Joins title and message as "title | message". Without a message the text ends after the bar,
    // as in "Connection timeout | ", so tests can check the title by prefix and still notice an
    // unexpected message.
    QString presented(const ProfileFailure& failure) {
        const ErrorPair pair = ErrorPresenter::errorToPair(ErrorObject(failure), test::englishLookup());
        return pair.type + QStringLiteral(" | ") + pair.message.value_or(QString());
    }

private:
    std::vector<ProfileEntity> _list;
};

TEST_F(ProfileRepositoryTest, AddingFromAUrlStoresTheAcceptedConfigurationAndActivatesIt) {
    // The one response header given here carries the usage figures. The name and the 12 hour
    // interval checked below are not in it, so they have to come from elsewhere, such as header
    // lines in the body.
    server.serve("/sub", test::fixture(QStringLiteral("links_with_headers.txt")),
                 {{"subscription-userinfo", "upload=100; download=200; total=1000; expire=1893456000"}});
    ASSERT_TRUE(addUrl(QStringLiteral("/sub")).has_value());
    const auto& p = onlyRemote();
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.id.size(), 36);
    EXPECT_EQ(p.name, QStringLiteral("🇩🇪 Europe Plus"));
    EXPECT_EQ(p.options->updateInterval, db::Duration(std::chrono::hours(12)));
    EXPECT_EQ(p.subInfo->download, 200);
    EXPECT_EQ(outboundTags(p.id), (QStringList{QStringLiteral("Frankfurt Reality"), QStringLiteral("Tokyo"),
                                               QStringLiteral("Amsterdam"), QStringLiteral("Warsaw")}));
    // Only the profile file stays; the temporary file is gone.
    EXPECT_EQ(profileFolder(), QStringList{p.id + QStringLiteral(".json")});
}

// The app was killed during an add or an update: its scratch files go at the next start.
TEST_F(ProfileRepositoryTest, FilesAKilledAddOrUpdateLeftAreRemovedAtStart) {
    // The folder is made by hand because the leftovers must be in place before the repository
    // exists.
    ASSERT_TRUE(QDir().mkpath(paths().directory()));
    for (const char* name : {"a1.tmp.json", "a1.json.part", "b2.json", "notes.txt"}) {
        QFile file(QDir(paths().directory()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    // The call is made for its effect: building the repository cleans the folder. Names ending in
    // .tmp.json or .json.part go, while b2.json stays even though no profile row refers to it, and
    // so does the unrelated text file.
    repository();
    EXPECT_EQ(profileFolder(), (QStringList{QStringLiteral("b2.json"), QStringLiteral("notes.txt")}));
}

TEST_F(ProfileRepositoryTest, AddingFromEachKindOfContent) {
    server.serve("/b64", test::fixture(QStringLiteral("plain_links.b64")));
    server.serve("/json", test::fixture(QStringLiteral("core_config.json")));
    ASSERT_TRUE(addUrl(QStringLiteral("/b64")).has_value());
    ASSERT_TRUE(addUrl(QStringLiteral("/json")).has_value());
    // Pasted links, pasted Base64 and an imported file are local profiles.
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))).has_value());
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.b64"))))).has_value());
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("core_config.json"))))).has_value());

    const auto list = profiles();
    ASSERT_EQ(list.size(), 5u);
    int active = 0;
    for (const auto& p : list) {
        // Adds true as 1, so a total of 1 proves that each new profile took the active mark from
        // the one before.
        active += p.active();
        EXPECT_GE(outboundTags(p.id()).size(), 3) << p.toString().toStdString();
    }
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(list.front().isLocal());  // the last added is the active one, listed first
    EXPECT_EQ(profileFolder().size(), 5);
    // Remote names come from the address; local ones from the first link's name, or "Unknown"
    // (made unique) when the text holds no known link.
    QStringList names;
    for (const auto& p : list) names << p.name();
    names.sort();
    ASSERT_EQ(names.size(), 5);
    // Sorting puts capitals before small letters, which fixes the places. names[2] is compared
    // with itself because its last character is not fixed; the next check covers it: "Unknown" has
    // 7 characters and the suffix adds 1, giving 8.
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("Amsterdam TLS"), QStringLiteral("Unknown"), names[2], QStringLiteral("b64")}));
    EXPECT_TRUE(names[2].startsWith(QStringLiteral("Unknown")) && names[2].size() == 8) << names[2].toStdString();
    EXPECT_EQ(names[4], QStringLiteral("json"));
}

// A large subscription is read and scanned away from the event loop; nothing of it may be lost,
// reordered or changed on the way: every link becomes one outbound, in order, and the header lines
// at the top still name the profile. Lines end in CR LF and some carry blanks, as real ones do.
TEST_F(ProfileRepositoryTest, ManyLinksBecomeTheSameOutboundsInTheirOrder) {
    constexpr int kLinks = 5'000;
    // Two header lines, one in each comment style, # and //. They must set the name and interval
    // and must not turn into outbounds.
    QByteArray text = "#profile-title: Big List\r\n//profile-update-interval: 6\r\n";
    QStringList expected;
    for (int i = 0; i < kLinks; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Three kinds of link take turns, so a swap or a loss shows at once: 0 gives "Frankfurt
        // 0", 1 gives "Tokyo 1", 2 gives "Amsterdam 2", 3 gives "Frankfurt 3". The %20 in a link
        // has to come back as a blank.
        switch (i % 3) {
        case 0: text += "vless://4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e@de" + n + ".example.net:443?security=tls&type=ws#Frankfurt%20" + n; break;
        // The blanks around this link must be trimmed: those in front would hide the scheme, and
        // those behind would end up in the name.
        case 1: text += "  trojan://secret" + n + "@tr" + n + ".example.net:443?sni=tr.example.net#Tokyo%20" + n + "  "; break;
        // Host and credentials are the same in all of these links, so the port tells them apart.
        // It stays valid for every index: 10000 + 4999 is far below 65535.
        default: text += "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpzM2NyZXQ@198.51.100.7:" + QByteArray::number(10000 + i) + "#Amsterdam%20" + n;
        }
        text += "\r\n";
        expected << QString::fromLatin1(i % 3 == 0 ? "Frankfurt %1" : i % 3 == 1 ? "Tokyo %1" : "Amsterdam %1").arg(i);
    }
    server.serve("/big", text.toBase64());
    ASSERT_TRUE(addUrl(QStringLiteral("/big")).has_value());
    // A copy, since the list behind onlyRemote() should not tie this value to later reads.
    const RemoteProfileEntity remote = onlyRemote();
    EXPECT_EQ(remote.name, QStringLiteral("Big List"));
    EXPECT_EQ(remote.options->updateInterval, db::Duration(std::chrono::hours(6)));
    // Compares the whole list, so a missing, doubled, renamed or moved link fails the test, and so
    // does a header line taken for a link.
    EXPECT_EQ(outboundTags(remote.id), expected);

    // The same links pasted as text make a local profile with the same outbounds.
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(text))).has_value());
    const auto list = profiles();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(list.front().isLocal());
    // The name is taken already: the new profile gets a free one made from it.
    EXPECT_TRUE(list.front().name().startsWith(QStringLiteral("Big List"))) << list.front().name().toStdString();
    EXPECT_EQ(outboundTags(list.front().id()), expected);
    EXPECT_EQ(profileFolder().size(), 2);
}

TEST_F(ProfileRepositoryTest, WhatTheCoreRefusesLeavesNoRowAndNoFile) {
    server.serve("/empty", QByteArray());
    server.serve("/html", test::fixture(QStringLiteral("html_page.html")));
    // The length is given because the first byte is zero: a length found by scanning for the
    // terminator would be 0, and this case would only repeat the empty one.
    server.serve("/garbage", QByteArray("\x00\x01\xfe\xff garbage \x80\x81", 16));
    // A well-known scheme with no port in the address. It looks like a link, unlike the other
    // bodies, and must still end as an invalid configuration.
    server.serve("/broken", QByteArrayLiteral("vless://4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e@no-port.example.net?security=tls#Broken"));
    for (const char* path : {"/empty", "/html", "/garbage", "/broken"}) {
        SCOPED_TRACE(path);
        const auto added = addUrl(QString::fromLatin1(path));
        ASSERT_FALSE(added.has_value());
        // Gives null when the failure is of another kind, so the assertion below both checks the
        // kind and protects the reads of message.
        const auto* invalid = added.error().as<ProfileInvalidConfigFailure>();
        ASSERT_NE(invalid, nullptr) << added.error().toString().toStdString();
        EXPECT_TRUE(invalid->message && !invalid->message->isEmpty());
        EXPECT_TRUE(presented(added.error()).startsWith(QStringLiteral("Invalid configs | "))) << presented(added.error()).toStdString();
    }
    const auto local = run(repository()->addLocal(QStringLiteral("just some words")));
    ASSERT_FALSE(local.has_value());
    // A local add wraps its failure; the presenter shows the inner one.
    const auto inner = local.error().unexpectedError();
    ASSERT_TRUE(inner && inner->is<ProfileFailure>());
    EXPECT_TRUE(inner->as<ProfileFailure>()->as<ProfileInvalidConfigFailure>());
    EXPECT_TRUE(presented(local.error()).startsWith(QStringLiteral("Invalid configs | ")));

    // Checked once after all five refused inputs, so a row or temporary file left by any of them
    // is found here.
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(profileFolder().isEmpty()) << profileFolder().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ProfileRepositoryTest, DownloadFailuresAreClearAndKeepWhatIsStored) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    ASSERT_TRUE(addUrl(QStringLiteral("/sub")).has_value());
    // A copy, because onlyRemote() is called again in the loop and refills the list that its
    // reference points into.
    const RemoteProfileEntity before = onlyRemote();
    const QByteArray file = profileFile(before.id);

    // The same subscription now answers badly, one way after another.
    const std::vector<std::pair<test::SubscriptionServer::Route, QString>> cases{
        {{404, {}, "Not Found", false}, QStringLiteral("Bad response")},
        {{200, {}, test::fixture(QStringLiteral("html_page.html")).toStdString(), false}, QStringLiteral("Invalid configs")},
        {{200, {}, "", false}, QStringLiteral("Invalid configs")},
        {{200, {}, "\x01\x02\x03 binary", false}, QStringLiteral("Invalid configs")},
    };
    for (const auto& [route, title] : cases) {
        server.serve("/sub", route);
        const auto updated = addUrl(QStringLiteral("/sub"));
        ASSERT_FALSE(updated.has_value());
        EXPECT_TRUE(presented(updated.error()).startsWith(title + QStringLiteral(" |"))) << presented(updated.error()).toStdString();
        // Three checks for one rule: the row is the same, the file has the same bytes, and no
        // temporary file lies beside it. They run after every case, so damage from one cannot hide
        // behind the next.
        EXPECT_EQ(onlyRemote(), before);
        EXPECT_EQ(profileFile(before.id), file);
        EXPECT_EQ(profileFolder(), QStringList{before.id + QStringLiteral(".json")});
    }
}

TEST_F(ProfileRepositoryTest, ATimeOutIsAClearFailure) {
    httpTimeLimit = std::chrono::milliseconds(300);
    // The limit has to be set before the stack is built, so the one made for this test is taken
    // down and built again. SetUp must come last, as the framework calls TearDown once more at the
    // end.
    TearDown();
    SetUp();
    // The true flag keeps the request open without an answer, so only the 300 ms limit can end it.
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    const auto added = addUrl(QStringLiteral("/slow"));
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(presented(added.error()), QStringLiteral("Connection timeout | "));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(profileFolder().isEmpty());
}

TEST_F(ProfileRepositoryTest, AnUpdateKeepsIdFilesUrlAndOverrideUnlessGiven) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")),
                 {{"subscription-userinfo", "upload=1; download=2; total=30; expire=1893456000"}});
    UserOverride mine;
    mine.name = QStringLiteral("Mine");
    mine.updateInterval = 6;
    // The query belongs to the profile's address while the server finds its route by "/sub" alone.
    // The later calls must repeat "?token=a" to reach the same profile.
    ASSERT_TRUE(addUrl(QStringLiteral("/sub?token=a"), mine).has_value());
    const RemoteProfileEntity before = onlyRemote();
    EXPECT_EQ(before.name, QStringLiteral("Mine"));

    // New content without figures: the figures go, the rest stays.
    server.serve("/sub", test::fixture(QStringLiteral("core_config.json")));
    ASSERT_TRUE(addUrl(QStringLiteral("/sub?token=a")).has_value());
    const RemoteProfileEntity after = onlyRemote();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.url, before.url);
    EXPECT_TRUE(after.active);
    EXPECT_EQ(after.userOverride, mine);
    EXPECT_EQ(after.name, QStringLiteral("Mine"));
    // The interval still comes from the kept override, which asks for 6 hours.
    EXPECT_EQ(after.options->updateInterval, db::Duration(std::chrono::hours(6)));
    EXPECT_FALSE(after.subInfo.has_value());
    // Not a strict comparison: both updates may fall within the same step of the stored time.
    EXPECT_GE(after.lastUpdate, before.lastUpdate);
    EXPECT_EQ(outboundTags(after.id), (QStringList{QStringLiteral("Frankfurt"), QStringLiteral("Amsterdam"), QStringLiteral("direct")}));

    // A given override replaces the stored one.
    UserOverride renamed;
    // Sets a name and no interval. Comparing with renamed as a whole shows that the old override
    // is replaced and not merged, or its 6 hours would still be there.
    renamed.name = QStringLiteral("Renamed");
    ASSERT_TRUE(addUrl(QStringLiteral("/sub?token=a"), renamed).has_value());
    EXPECT_EQ(onlyRemote().userOverride, renamed);
    EXPECT_EQ(onlyRemote().name, QStringLiteral("Renamed"));
    EXPECT_EQ(profileFolder(), QStringList{before.id + QStringLiteral(".json")});
}

TEST_F(ProfileRepositoryTest, AnUpdateWhoseNestedDownloadFailsKeepsTheWorkingProfile) {
    server.serve("/part", test::fixture(QStringLiteral("plain_links.txt")));
    // The body holds an address on its first line and a link on its second. The address is
    // downloaded in turn and its links are taken in, so 3 nested links and 1 own link make the 4
    // outbounds expected below.
    server.serve("/sub", (server.url(QStringLiteral("/part")) + QStringLiteral("\ntrojan://p@x.example.net:443#Own")).toUtf8());
    ASSERT_TRUE(addUrl(QStringLiteral("/sub")).has_value());
    const RemoteProfileEntity before = onlyRemote();
    const QByteArray file = profileFile(before.id);
    EXPECT_EQ(outboundTags(before.id).size(), 4);

    // The outer download still succeeds and its own link is still good. Accepting that alone would
    // shrink the profile from 4 outbounds to 1, so the failure of one part has to fail the whole
    // update.
    server.serve("/part", test::SubscriptionServer::Route{503, {}, "down", false});
    const auto updated = addUrl(QStringLiteral("/sub"));
    ASSERT_FALSE(updated.has_value());
    EXPECT_TRUE(updated.error().unexpectedError()->toString().contains(QStringLiteral("could not be downloaded")));
    EXPECT_EQ(onlyRemote(), before);
    EXPECT_EQ(profileFile(before.id), file);
    EXPECT_EQ(profileFolder(), QStringList{before.id + QStringLiteral(".json")});
}

// The real core service, with every call written down.
class RecordingCore final : public ProfileCore {
public:
    // Keeps the wrapped core alive for as long as the recorder; the calls are passed on to it and
    // its answers come back unchanged.
    explicit RecordingCore(std::shared_ptr<ProfileCore> inner) : _inner(std::move(inner)) {}
    QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options) override {
        // The entry is written before options is moved into the inner call, after which it must
        // not be read. dump() keeps JSON quotes, so a text value appears as "off" with its quotes
        // and a flag as plain true or false.
        calls << QStringLiteral("options ") + QString::fromStdString(options.toJson()["chain-status"].dump()) +
                     QLatin1Char(' ') + QString::fromStdString(options.toJson()["tls-tricks"]["enable-fragment"].dump());
        auto changing = _inner->changeOptions(std::move(options));
        co_return co_await changing;
    }
    QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath) override {
        // Notes file names without their folder, so that expectations do not depend on where the
        // test keeps its files. The stored path comes first and the temporary one second.
        calls << QStringLiteral("validate ") + QFileInfo(path).fileName() + QLatin1Char(' ') + QFileInfo(tempPath).fileName();
        auto validating = _inner->validateConfigByPath(std::move(path), std::move(tempPath));
        co_return co_await validating;
    }
    QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path) override {
        calls << QStringLiteral("generate ") + QFileInfo(path).fileName();
        auto generating = _inner->generateFullConfigByPath(std::move(path));
        co_return co_await generating;
    }
    // Passed on without an entry in calls, so exact comparisons of that list say nothing about
    // this step.
    QCoro::Task<> restoreRunningOptions() override {
        auto restoring = _inner->restoreRunningOptions();
        co_await restoring;
    }
    QStringList calls;

private:
    std::shared_ptr<ProfileCore> _inner;
};

class ProfileValidationTest : public ProfileRepositoryTest {
protected:
    // Replaces the core in the provider graph with a recorder around the real one. The factory
    // also stores it in core, which is null until the provider is first used; each run of the
    // factory starts with an empty list of calls.
    std::vector<state::Override> extraOverrides() override {
        return {profileCoreProvider.overrideWith([this](state::Ref& ref) -> std::shared_ptr<ProfileCore> {
            core = std::make_shared<RecordingCore>(std::make_shared<TavrikProfileCore>(ref.watch(tavrikCoreServiceProvider)));
            return core;
        })};
    }
    std::shared_ptr<RecordingCore> core;
};

TEST_F(ProfileValidationTest, TheOptionsMergedWithTheOverrideGoFirstThenTheContent) {
    // Both switches arrive as response headers, not as an override from the user, and still have
    // to reach the core's options.
    server.serve("/warp", test::fixture(QStringLiteral("plain_links.txt")), {{"enable-warp", "true"}, {"enable-fragment", "true"}});
    ASSERT_TRUE(addUrl(QStringLiteral("/warp")).has_value());
    const QString id = onlyRemote().id;
    // An exact list, so it fixes the order and rules out further recorded calls. Options go first
    // because the content is to be judged under them, and the temporary file is checked before it
    // becomes the profile's own.
    EXPECT_EQ(core->calls, (QStringList{QStringLiteral("options \"extra_security\" true"),
                                        QStringLiteral("validate %1.json %1.tmp.json").arg(id)}));
    core->calls.clear();
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))).has_value());
    ASSERT_EQ(core->calls.size(), 2);
    // The local profile asks for neither switch, so both must be off again. This shows that
    // options from the previous profile are not carried into the next validation.
    EXPECT_EQ(core->calls[0], QStringLiteral("options \"off\" false"));
}

TEST_F(ProfileValidationTest, AnErrorTheCoreServiceRaisesIsAnUnexpectedFailureAndStoresNothing) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    ASSERT_TRUE(addUrl(QStringLiteral("/sub")).has_value());  // sets the core up
    const RemoteProfileEntity before = onlyRemote();
    const quint16 port = coreOptions.coreInterface.port;
    // A core that answers with an error has refused the content: the service raises that one error
    // without setting the core up again or asking twice (a second ask would find the core well).
    const auto answer = test::coreControl(port, {{"cmd", "force"}, {"method", "Parse"}, {"code", 13}, {"message", "core broke"}});
    // Makes sure that the fault is really armed; otherwise the update would succeed and the checks
    // below would fail for a misleading reason.
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    const auto updated = addUrl(QStringLiteral("/sub"));
    ASSERT_FALSE(updated.has_value());
    // An error raised by the core is kept apart from an invalid configuration: the user should not
    // be told that the content is bad when the check itself broke.
    ASSERT_TRUE(updated.error().isUnexpected()) << updated.error().toString().toStdString();
    EXPECT_TRUE(updated.error().unexpectedError()->toString().contains(QStringLiteral("core broke")));
    EXPECT_EQ(onlyRemote(), before);
    EXPECT_EQ(profileFolder(), QStringList{before.id + QStringLiteral(".json")});
    // The fault was used once: the next update goes through.
    EXPECT_TRUE(addUrl(QStringLiteral("/sub")).has_value());
}

TEST_F(ProfileRepositoryTest, OfflineUpdateStoresEditedContentAfterTheCoreAcceptedIt) {
    ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))).has_value());
    // Taken by value, since the list returned by profiles() is gone at the end of this statement.
    const ProfileEntity stored = profiles().front();
    UserOverride edited;
    edited.name = QStringLiteral("Edited");
    const QString content = QString::fromUtf8(test::fixture(QStringLiteral("core_config.json")));
    // The edited record and the new content go in together. The pasted links are replaced by a
    // JSON configuration under the same id, with no download involved.
    ASSERT_TRUE(run(repository()->offlineUpdate(stored.copyWith({.userOverride = edited}), content)).has_value());
    const ProfileEntity after = profiles().front();
    EXPECT_EQ(after.name(), QStringLiteral("Edited"));
    EXPECT_EQ(outboundTags(after.id()), (QStringList{QStringLiteral("Frankfurt"), QStringLiteral("Amsterdam"), QStringLiteral("direct")}));

    // Refused content changes nothing; no override is logged and stored as none.
    const QByteArray file = profileFile(after.id());
    // Well-formed JSON with an empty list of outbounds is still refused. Here the failure is the
    // invalid configuration itself, not wrapped as it is for a local add.
    const auto refused = run(repository()->offlineUpdate(after, QStringLiteral("{\"outbounds\": []}")));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().as<ProfileInvalidConfigFailure>());
    EXPECT_EQ(profileFile(after.id()), file);
    // Created just before the call under test, so a match can only come from this update. The text
    // is matched letter for letter and has to change together with the logged message.
    test::LogCapture logs;
    ASSERT_TRUE(run(repository()->offlineUpdate(after.copyWith({.userOverride = std::optional<UserOverride>()}), content)).has_value());
    EXPECT_TRUE(logs.anyContains(QStringLiteral("Updaing profile content with \"userOverride\" == null")));
    EXPECT_FALSE(profiles().front().userOverride().has_value());

    // A profile that is gone is not found; nothing is written.
    ASSERT_TRUE(run(repository()->deleteById(after.id(), true)).has_value());
    EXPECT_EQ(run(repository()->offlineUpdate(after, content)).error(), ProfileFailure::notFound());
    EXPECT_TRUE(profileFolder().isEmpty());
}

TEST_F(ProfileRepositoryTest, ActivationDeletionAndReadingBack) {
    for (const char* path : {"/a", "/b", "/c"}) server.serve(path, test::fixture(QStringLiteral("plain_links.txt")));
    // Filled in the order of adding, so ids[0] is the oldest and ids[2] the one that is active
    // when the loop ends.
    std::vector<QString> ids;
    for (const char* path : {"/a", "/b", "/c"}) {
        ASSERT_TRUE(addUrl(QString::fromLatin1(path)).has_value());
        ids.push_back(profiles().front().id());  // the newest is active and listed first
    }
    auto repo = repository();
    ASSERT_TRUE(run(repo->setAsActive(ids[1])).has_value());
    EXPECT_EQ(profiles().front().id(), ids[1]);
    // An unknown id counts as success but must not take the mark from the current profile:
    // clearing all marks before looking for the id would leave none active.
    ASSERT_TRUE(run(repo->setAsActive(QStringLiteral("no-such-id"))).has_value());
    EXPECT_EQ(profiles().front().id(), ids[1]);

    const auto raw = run(repo->getRawConfig(ids[0]));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->toUtf8(), profileFile(ids[0]));
    const auto full = run(repo->generateConfig(ids[0]));
    ASSERT_TRUE(full.has_value()) << full.error().toString().toStdString();
    EXPECT_TRUE(full->contains(QStringLiteral("outbounds")));
    // Two layers: the outer result says whether the read worked, the inner optional whether a row
    // was found. An unknown id is therefore a success with nothing inside.
    EXPECT_TRUE(run(repo->getById(ids[2]))->has_value());
    EXPECT_FALSE(run(repo->getById(QStringLiteral("nope")))->has_value());

    // Deleting the active profile hands the mark to the earliest remaining one.
    ASSERT_TRUE(run(repo->deleteById(ids[1], true)).has_value());
    // ids[0] and ids[2] remain and ids[0] was added first, so it takes over although ids[2] is
    // newer.
    EXPECT_EQ(profiles().front().id(), ids[0]);
    EXPECT_TRUE(profiles().front().active());
    EXPECT_FALSE(QFile::exists(paths().file(ids[1]).value()));
    // A file removed by hand does not make the deletion fail.
    QFile::remove(paths().file(ids[2]).value());
    ASSERT_TRUE(run(repo->deleteById(ids[2], false)).has_value());
    EXPECT_EQ(profiles().size(), 1u);
    EXPECT_FALSE(run(repo->getRawConfig(ids[2])).has_value());
    EXPECT_FALSE(run(repo->generateConfig(ids[2])).has_value());
}

// Two downloads of one address would write the same temporary file: the second waits for the
// first to end.
TEST_F(ProfileRepositoryTest, TwoDownloadsOfOneAddressNeverOverlap) {
    // The route never answers, which keeps the first download open for as long as the test needs.
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    const QString url = server.url(QStringLiteral("/slow"));
    // One token for each download, so the first can be ended while the second goes on. Both are
    // declared before the tasks and so outlive them.
    CancelToken first;
    CancelToken second;
    // The task starts at once and is not awaited yet; the hit counted by the server proves that
    // the first download is under way before the second is asked for.
    auto one = repository()->upsertRemote(url, std::nullopt, first);
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/slow") == 1; }));
    auto two = repository()->upsertRemote(url, std::nullopt, second);
    // The wait is expected to run out, so its result is not used. It gives a wrongly started
    // second download 300 ms to show up before the count is checked.
    test::waitUntil([&] { return server.hits("/slow") > 1; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server.hits("/slow"), 1u) << "the second download started beside the first";

    // Ending the first must release the address even though it was cancelled and did not succeed;
    // otherwise the second would wait forever and the count would never reach 2.
    first.cancel();
    const auto ended = run(std::move(one));
    ASSERT_FALSE(ended.has_value());
    EXPECT_EQ(ended.error(), ProfileFailure::cancelByUser());
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/slow") == 2; })) << "the second download follows";
    second.cancel();
    const auto followed = run(std::move(two));
    ASSERT_FALSE(followed.has_value());
    EXPECT_EQ(followed.error(), ProfileFailure::cancelByUser());
    // Neither cancelled download may leave a profile behind.
    EXPECT_TRUE(profiles().empty());
}

}  // namespace
}  // namespace zarvo
