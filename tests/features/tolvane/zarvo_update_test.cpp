// The updater: release answers and versions, the check and its timers against a release served on
// loopback, the streamed download, and the in-place install over a fake bundle tree with stand-in
// tools that log their arguments.

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "features/tolvane/update/zarvo_update.h"
#include "features/window/notifier/window_notifier.h"
#include "support/overlay_kit.h"
#include "support/test_env.h"
#include "../../core/http/loopback_server.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <variant>
#include <nlohmann/json.hpp>

namespace zarvo::test {
namespace {

// Runs a task to its end on the event loop, moving the manual clock on meanwhile; the error text
// when it threw.
template <class T>
struct Ended {
    // An optional cannot hold void, so a void task gets std::monostate here. Such a task leaves
    // the value empty even on success, so look at error or done to learn how it ended.
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::optional<QString> error;
    bool done = false;
};

// The task and the result pointer are taken by value so that they live in the coroutine's own
// frame. The caller may go on, or return, while the task is still suspended.
template <class T>
QCoro::Task<> finish(QCoro::Task<T> task, std::shared_ptr<Ended<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T value = co_await task;
            out->value = std::move(value);
        }
    } catch (...) {
        // The exception is turned into text here instead of leaving the coroutine, so a test can
        // compare the message without a try block of its own.
        out->error = state::exceptionText(std::current_exception());
    }
    // Set last, after the value or the error, so whoever polls done finds the result complete.
    out->done = true;
}

// Both assets and extra are pasted in as raw JSON. The text in extra follows the assets value
// directly and so has to begin with a comma: "v2.1.0" with "[]" gives
// {"tag_name":"v2.1.0","assets":[]}.
std::string releaseJson(const std::string& tag, const std::string& assets, const std::string& extra = {}) {
    return R"({"tag_name":")" + tag + R"(","assets":)" + assets + extra + "}";
}

TEST(ZarvoReleaseTest, ReadsTheVersionAndTheAddress) {
    // The address given as the last resort, expected when a release names neither a usable disk
    // image nor a page of its own.
    const QString page = QStringLiteral("https://github.com/o/n/releases/latest");
    // The list mixes in a text file and a bare number ahead of two disk images. The parser has to
    // step over an entry that is not an object and then take the first .dmg, not the last.
    const std::string dmg = R"([{"name":"notes.txt","browser_download_url":"https://x/notes.txt"},7,
        {"name":"Zarvo.dmg","browser_download_url":"https://github.com/o/n/releases/download/v1/Zarvo.dmg"},
        {"name":"Other.dmg","browser_download_url":"https://github.com/o/n/releases/download/v1/Other.dmg"}])";
    const std::string html = R"(,"html_url":"https://github.com/o/n/releases/tag/v1")";
    struct Case {
        std::string body;
        QString latest;
        QString url;
    };
    // A version loses one leading "v" and whatever follows the three numbers: "v1.4.0-beta+7"
    // becomes "1.4.0", while "vv3.1.0" keeps its second "v". A numeric tag is read as text. The
    // address is the first disk image, else html_url, else the page passed in.
    const Case cases[] = {
        {releaseJson("v1.4.0-beta+7", dmg), QStringLiteral("1.4.0"),
         QStringLiteral("https://github.com/o/n/releases/download/v1/Zarvo.dmg")},
        {releaseJson("2.0.0+9", "[]", html), QStringLiteral("2.0.0"), QStringLiteral("https://github.com/o/n/releases/tag/v1")},
        {releaseJson("vv3.1.0", "[]"), QStringLiteral("v3.1.0"), page},
        {releaseJson("nightly", "null", html), QStringLiteral("nightly"), QStringLiteral("https://github.com/o/n/releases/tag/v1")},
        // The first disk image lacks its address: the search ends there, the page stands in.
        {releaseJson("v2.1.0", R"([{"name":"Zarvo.dmg"},{"name":"B.dmg","browser_download_url":"https://b/B.dmg"}])", html),
         QStringLiteral("2.1.0"), QStringLiteral("https://github.com/o/n/releases/tag/v1")},
        {R"({"tag_name":12,"html_url":"https://github.com/o/n/releases/tag/12"})", QStringLiteral("12"),
         QStringLiteral("https://github.com/o/n/releases/tag/12")},
        {R"({})", QString(), page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ZarvoUpdateInfo info = parseZarvoRelease(QByteArray::fromStdString(c.body), QStringLiteral("1.0.0"), page);
        EXPECT_EQ(info.latest, c.latest);
        EXPECT_EQ(info.url, c.url);
        EXPECT_EQ(info.current, QStringLiteral("1.0.0"));
    }
    // These bodies must throw instead of giving a half-filled answer: assets that are an object,
    // an array at the top level, text that is not JSON, and a byte that is not valid UTF-8.
    // EXPECT_THROW also accepts types derived from std::runtime_error.
    for (const char* bad : {R"({"tag_name":"v1.0.0","assets":{"name":"a.dmg"}})", R"(["v1.0.0"])", "not json",
                            "{\"tag_name\":\"v1.0.0\xff\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseZarvoRelease(QByteArray(bad), QStringLiteral("1.0.0"), page), std::runtime_error);
    }
}

TEST(ZarvoReleaseTest, ComparesStrictSemanticVersions) {
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    // Numbers are compared as numbers, so 1.10.0 is newer than 1.9.0, and a release is newer than
    // its own pre-release. If either side is not a full semantic version (two parts, a word, an
    // empty string, a leading zero), the answer is false and no update is offered.
    const Case cases[] = {{"1.4.0", "1.3.9", true},  {"1.10.0", "1.9.0", true}, {"1.4.0", "1.4.0", false},
                          {"1.3.0", "1.4.0", false}, {"2.0.0", "2.0.0-rc.1", true}, {"1.4", "1.3.0", false},
                          {"nightly", "1.0.0", false}, {"1.4.0", "", false},      {"01.4.0", "1.0.0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " vs " + c.current);
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)), c.newer);
    }
}

TEST(ZarvoReleaseTest, OnlyHttpsAddressesOfTheReleaseHostsAreTaken) {
    // The repository and the download hosts are set by hand, so the table below does not depend on
    // the values the app is built with.
    AppAddresses addresses = AppAddresses::build();
    addresses.repository = QUrl(QStringLiteral("https://github.com/o/n"));
    addresses.releaseDownloadHosts = {QStringLiteral("objects.githubusercontent.com")};
    // The host is matched whole and without regard to case: "GitHub.com" passes, while a longer
    // name that merely begins with "github.com" does not. Plain http, a user name in the address
    // and a file address are refused even where the rest looks right.
    const std::pair<const char*, bool> cases[] = {
        {"https://github.com/o/n/releases/download/v1/Zarvo.dmg", true},
        {"https://objects.githubusercontent.com/abc/Zarvo.dmg", true},
        {"https://GitHub.com/o/n/releases/tag/v1", true},
        {"http://github.com/o/n/releases/download/v1/Zarvo.dmg", false},
        {"https://github.com.evil.example/Zarvo.dmg", false},
        {"https://user@github.com/o/n/Zarvo.dmg", false},
        {"https://example.com/Zarvo.dmg", false},
        {"file:///tmp/Zarvo.dmg", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(addresses.isReleaseDownload(QUrl(QString::fromLatin1(url))), allowed);
    }
}

// A stand-in for the system the install runs on: the tools are shell scripts that log their
// arguments and do the file work with the real tools, failing on request.
class FakeBundleSystem final : public BundleSystem {
public:
    // Each name gives a folder of its own under home, holding the scripts, the temporary folder,
    // the flags and the call log. Two fakes with different names therefore share neither failures
    // nor logged calls.
    FakeBundleSystem(const QString& home, const QString& name) : _home(home), _root(home + QLatin1Char('/') + name) {
        QDir().mkpath(bin());
        QDir().mkpath(tmp());
        // The sixth argument of attach is the mount point, after the image, -nobrowse, -quiet and
        // -mountpoint, so the script depends on that order. Attaching fills the folder with an app
        // whose version file says "new". Detaching empties the folder but leaves it standing,
        // which makes its removal the updater's job.
        script(QStringLiteral("hdiutil"), QStringLiteral(
            "if [ \"$1\" = attach ]; then\n"
            "  [ -e \"$FLAGS/fail-attach\" ] && { echo 'image not recognised' >&2; exit 1; }\n"
            "  mount=\"$6\"\n"
            "  [ -e \"$FLAGS/no-app\" ] && { mkdir -p \"$mount/Docs\"; exit 0; }\n"
            "  mkdir -p \"$mount/Zarvo.app/Contents\" && echo new > \"$mount/Zarvo.app/Contents/version\"\n"
            "else\n"
            "  rm -rf \"$2\"/*\n"
            "fi\n"));
        script(QStringLiteral("rm"), QStringLiteral("/bin/rm \"$@\"\n"));
        // With fail-mv set, every move fails. With fail-mv-back, a move fails only when its source
        // ends in ".old", so setting the bundle aside still works and putting it back does not.
        script(QStringLiteral("mv"), QStringLiteral(
            "[ -e \"$FLAGS/fail-mv\" ] && exit 1\n"
            "case \"$1\" in *.old) [ -e \"$FLAGS/fail-mv-back\" ] && { echo 'busy' >&2; exit 1; } ;; esac\n"
            "/bin/mv \"$@\"\n"));
        // The failing copy first creates the target folder, like a copy that broke off midway. The
        // updater then has to clear that remainder before the old bundle can return to its place.
        script(QStringLiteral("ditto"), QStringLiteral(
            "[ -e \"$FLAGS/fail-ditto\" ] && { mkdir -p \"$2\"; echo 'no space' >&2; exit 1; }\n"
            "/bin/cp -R \"$1\" \"$2\"\n"));
        // An empty body means the call is logged and succeeds; no attribute is changed.
        script(QStringLiteral("xattr"), QString());
    }

    QString bin() const { return _root + QStringLiteral("/bin"); }
    QString tmp() const { return _root + QStringLiteral("/tmp"); }
    QString flags() const { return _root; }
    // The scripts test merely whether the flag file exists, so an empty file is enough. A flag
    // stays set for the life of this fake's folder.
    void fail(const QString& flag) {
        QFile file(_root + QLatin1Char('/') + flag);
        file.open(QIODevice::WriteOnly);
    }
    // The logged calls, with the test's folder written as "~".
    QStringList calls() const {
        // The log is created by the first tool that runs, so a missing file means that no tool was
        // called, and the list is empty.
        QFile file(_root + QStringLiteral("/calls.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromUtf8(file.readAll());
        text.replace(_home, QStringLiteral("~"));
        // The mount folder ends in six random characters. Writing MOUNT for the whole name lets
        // tests compare complete command lines. The pattern covers version 2.0.0, the one image()
        // offers.
        text.replace(QRegularExpression(QStringLiteral("zarvo-update-2\\.0\\.0-\\w{6}")), QStringLiteral("MOUNT"));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<QString> executablePath() const override { return executable; }
    QString temporaryFolder() const override { return tmp(); }
    Tools tools() const override {
        // The first five tools are the logging scripts. The shell and the opener are real paths,
        // which is harmless for a test run because startDetached below records its call and starts
        // nothing.
        return Tools{bin() + QStringLiteral("/hdiutil"), bin() + QStringLiteral("/rm"),    bin() + QStringLiteral("/mv"),
                     bin() + QStringLiteral("/ditto"),   bin() + QStringLiteral("/xattr"), QStringLiteral("/bin/sh"),
                     QStringLiteral("/usr/bin/open")};
    }
    // Reports success without launching, so the updater goes on to its exit step and the test can
    // examine the relaunch command afterwards.
    bool startDetached(QString program, QStringList arguments) override {
        detached.push_back({program, arguments});
        return true;
    }
    QCoro::Task<std::optional<BundleSignature>> verify(QString bundle) override {
        // QString::replace changes the string it is called on, hence the copy: the next line still
        // needs the full path.
        verified << QString(bundle).replace(_home, QStringLiteral("~"));
        // The path decides which signature is returned. An app below a "zarvo-update-" mount
        // folder is the new one; any other path counts as the running one.
        co_return bundle.contains(QStringLiteral("zarvo-update-")) ? fresh : running;
    }
    // Records the code and returns, as a real exit would end the test process.
    void exit(int code) override { exited = code; }

    // Empty until the fixture or a test sets it. Its value tells the updater where the running app
    // lies, and so which bundle would be replaced.
    std::optional<QString> executable;
    std::optional<BundleSignature> running = BundleSignature{QStringLiteral("TEAM1"), QStringLiteral("app.zarvo")};
    // By default both signatures carry the same team and identifier, which is the combination the
    // install accepts. Tests change or reset one side to have it refused.
    std::optional<BundleSignature> fresh = BundleSignature{QStringLiteral("TEAM1"), QStringLiteral("app.zarvo")};
    QStringList verified;
    std::vector<std::pair<QString, QStringList>> detached;
    std::optional<int> exited;

private:
    void script(const QString& name, const QString& body) {
        QFile file(bin() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        // The call is logged before the body runs, so a tool that is told to fail still appears in
        // the log. The three-argument arg() fills all places in one pass, so a percent sign inside
        // the body is not replaced again. The root stands in single quotes and must not contain
        // one.
        file.write(QStringLiteral("#!/bin/sh\nFLAGS='%1'\necho \"%2 $*\" >> '%1/calls.log'\n%3")
                       .arg(_root, name, body)
                       .toUtf8());
        // Closing writes out the buffered text. It also matters because the system may refuse to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString _home;
    QString _root;
};

class ZarvoUpdateTest : public ::testing::Test {
protected:
    // The handlers read the fixture's fields when a request arrives, not when they are set up
    // here. A test can therefore change the status, the body or the image length between two
    // requests.
    ZarvoUpdateTest() {
        server.server().Get("/repos/o/n/releases/latest", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            while (stallRelease && !server.release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response.status = releaseStatus;
            response.set_content(releaseBody, "application/json");
        });
        server.server().Get("/Zarvo.dmg", [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            // Copied into the provider because the provider runs after this handler has returned.
            const std::size_t sent = imageSent;
            response.set_content_provider(imageLength, "application/octet-stream",
                                          [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              // Ten pieces of a tenth each, the last ones possibly missing.
                                              if (offset >= sent) return false;
                                              // With imageSent at 900 of 1000, nine pieces of 100
                                              // bytes go out. At offset 900 the provider returns
                                              // false, which breaks the connection short of the
                                              // announced length.
                                              const std::string piece(std::min<std::size_t>(100, sent - offset), 'x');
                                              sink.write(piece.data(), piece.size());
                                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                              return true;
                                          });
        });
        server.server().Get("/missing.dmg", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        server.server().Get("/elsewhere.dmg", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.2:9/Zarvo.dmg");
        });
        server.start();
        UriUtils::setPlatform(uris);
        system = std::make_shared<FakeBundleSystem>(home.path(), QStringLiteral("system"));
        // The bundle is no more than a folder tree with a version file reading "old". The image's
        // app says "new", so versionOf() shows which of the two stands at a path.
        QDir().mkpath(bundle() + QStringLiteral("/Contents/MacOS"));
        QFile version(bundle() + QStringLiteral("/Contents/version"));
        version.open(QIODevice::WriteOnly);
        version.write("old\n");
        version.close();
        // Just the path is given and no such file is made; the updater works out the bundle from
        // it.
        system->executable = bundle() + QStringLiteral("/Contents/MacOS/zarvo");
    }
    ~ZarvoUpdateTest() override {
        // The container goes first, so the notifier is gone before the platform it opens addresses
        // with is taken away.
        container.reset();
        UriUtils::setPlatform(nullptr);
    }

    QString bundle() const { return home.path() + QStringLiteral("/Applications/Zarvo.app"); }
    QString support() const { return home.path() + QStringLiteral("/support"); }
    // Returns an empty string when there is no bundle at the path, which keeps "absent" distinct
    // from both "old" and "new".
    QString versionOf(const QString& path) const {
        QFile file(path + QStringLiteral("/Contents/version"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // A container whose clock is manual, with the release API on loopback, the given install
    // system, and a connection abort that is recorded.
    void open(std::shared_ptr<BundleSystem> bundleSystem, bool loopbackAllowed = true) {
        AppInfoEntity info;
        info.version = QStringLiteral("1.0.0");
        AppAddresses addresses = AppAddresses::build();
        // The server's base address replaces the API host. Together with the owner "o" and the
        // name "n" below, a check ends up at /repos/o/n/releases/latest, the route the constructor
        // registers.
        addresses.releaseApi = server.url(QString());
        addresses.repositoryOwner = QStringLiteral("o");
        addresses.repositoryName = QStringLiteral("n");
        addresses.repository = QUrl(QStringLiteral("https://github.com/o/n"));
        std::vector<state::Override> overrides{
            appInfoProvider.overrideWithValue(info),
            appAddressesProvider.overrideWithValue(addresses),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
            appDirectoriesProvider.overrideWithValue(AppDirectories{support(), home.path(), support()}),
            bundleSystemProvider.overrideWithValue(std::move(bundleSystem)),
            quitConnectionAbortProvider.overrideWithValue([this]() -> QCoro::Task<> {
                aborted = true;
                co_return;
            })};
        // The app's own rule takes https addresses of the release hosts and would refuse this
        // plain http server. Tests that are about that rule pass false and keep it in force.
        if (loopbackAllowed)
            overrides.push_back(releaseAddressRuleProvider.overrideWithValue(
                [](const QUrl& url) { return url.host() == QStringLiteral("127.0.0.1"); }));
        // A second call replaces the container and the listener, while progressSeen and aborted
        // carry over. A test that opens several containers clears progressSeen itself.
        container = std::make_unique<state::Container>(std::move(overrides), &scheduler);
        QDir().mkpath(support());
        // The subscription keeps the provider in use for the whole test. Repeated values are
        // dropped, so progressSeen holds the changes of progress and not one entry for each state
        // change.
        keep = container->listen(zarvoUpdateProvider, [this](const auto&, const ZarvoUpdateState& next) {
            if (next.progress && (progressSeen.empty() || progressSeen.back() != *next.progress)) progressSeen.push_back(*next.progress);
        });
    }
    std::shared_ptr<ZarvoUpdateNotifier> notifier() { return container->notifier(zarvoUpdateProvider); }
    ZarvoUpdateState updateState() { return container->read(zarvoUpdateProvider); }

    // Each poll moves the manual clock on by 100 ms, so a wait inside the task ends without real
    // time passing. The automatic checks use the same clock. If waitUntil gives up first, the
    // result has neither a value nor an error.
    template <class T>
    Ended<T> run(QCoro::Task<T> task) {
        auto out = std::make_shared<Ended<T>>();
        auto running = finish<T>(std::move(task), out);
        waitUntil([&] {
            scheduler.advance(std::chrono::milliseconds(100));
            return out->done;
        });
        return *out;
    }

    // Describes an update whose image comes from the loopback server. It goes straight to the
    // install, so those tests need no check beforehand.
    ZarvoUpdateInfo image(const QString& path = QStringLiteral("/Zarvo.dmg")) const {
        return ZarvoUpdateInfo{QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), server.url(path)};
    }

    TempHome home;
    LoopbackServer server;
    // Declared before the container, which holds a pointer to it, so that it is destroyed later.
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    state::Subscription keep;
    std::shared_ptr<FakeBundleSystem> system;
    std::shared_ptr<RecordingUriPlatform> uris = std::make_shared<RecordingUriPlatform>();
    std::vector<double> progressSeen;
    bool aborted = false;
    // Atomic because the test changes it while a server thread is looping on it.
    std::atomic<bool> stallRelease = false;
    int releaseStatus = 200;
    std::string releaseBody = releaseJson("v2.0.0", R"([{"name":"Zarvo.dmg","browser_download_url":"https://github.com/o/n/releases/download/v2.0.0/Zarvo.dmg"}])");
    // The length the server announces. Setting imageSent lower makes the body end early.
    std::size_t imageLength = 1000;
    std::size_t imageSent = 1000;
};

TEST_F(ZarvoUpdateTest, ChecksAfterTwentySecondsThenEveryTwelveHours) {
    open(system);
    EXPECT_EQ(updateState(), ZarvoUpdateState{});
    scheduler.advance(std::chrono::seconds(19));
    // The condition is never met, so this lets events run for 50 ms of real time. A request sent
    // too early would have reached the server by then.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(server.count(), 0u);
    scheduler.advance(std::chrono::seconds(1));
    // The request and its answer travel in real time through the event loop, so the clock alone is
    // not enough here.
    ASSERT_TRUE(waitUntil([&] { return updateState().release.isData() && updateState().value(); }));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("user-agent"), "Zarvo/1.0.0");
    EXPECT_EQ(seen[0].header("accept"), "application/vnd.github+json");
    EXPECT_EQ(*updateState().value(), (ZarvoUpdateInfo{QStringLiteral("2.0.0"), QStringLiteral("1.0.0"),
                                                       QStringLiteral("https://github.com/o/n/releases/download/v2.0.0/Zarvo.dmg")}));
    EXPECT_TRUE(updateState().offersUpdate());

    // The twelve hours run from the start, not from the first check. The clock stands at 20 s, and
    // adding 12 h less 21 s brings it to one second before 12 h, where nothing may be sent. The
    // next second completes the period.
    scheduler.advance(std::chrono::hours(12) - std::chrono::seconds(21));
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(server.count(), 1u);
    scheduler.advance(std::chrono::seconds(1));
    // Waiting for data as well as for the count lets the check finish. A timer that fired during a
    // running check would send nothing, and the third request would be missing.
    ASSERT_TRUE(waitUntil([&] { return server.count() == 2u && updateState().release.isData(); }));
    scheduler.advance(std::chrono::hours(12));
    ASSERT_TRUE(waitUntil([&] { return server.count() == 3u && updateState().release.isData(); }));

    // Disposing the notifier cancels both timers.
    keep = {};
    container->invalidate(zarvoUpdateProvider);
    container.reset();
    // A timer left behind would still be held by the scheduler, which outlives the container.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ZarvoUpdateTest, AFailedCheckKeepsTheLastValueAndACheckDuringACheckSendsNothing) {
    open(system);
    ASSERT_TRUE(run(notifier()->check()).value->has_value());
    releaseStatus = 503;
    const auto failed = run(notifier()->check());
    // There are two optionals here. The outer one says the task ended without throwing, the inner
    // one that it brought no release. A failed check is thus reported through the state and not by
    // an exception.
    EXPECT_FALSE(failed.value->has_value());
    ASSERT_TRUE(updateState().release.hasError());
    EXPECT_EQ(updateState().release.errorOrNull()->message, QStringLiteral("GitHub 503"));
    // The error sits beside the last release instead of replacing it, so an offer already shown
    // survives a server failure.
    EXPECT_EQ(updateState().value()->latest, QStringLiteral("2.0.0"));

    releaseStatus = 200;
    // The new body is in place before the check starts, because the server thread reads it while
    // answering.
    releaseBody = releaseJson("v2.1.0", "[]");
    stallRelease = true;
    auto first = std::make_shared<Ended<std::optional<ZarvoUpdateInfo>>>();
    // Started without run(), since the check must stay unfinished while the second one is made.
    auto running = finish<std::optional<ZarvoUpdateInfo>>(notifier()->check(), first);
    ASSERT_TRUE(waitUntil([&] { return server.count() == 3u; }));
    ASSERT_TRUE(updateState().release.isLoading());
    // The second call returns at once with the last known release, 2.0.0, even though the stalled
    // answer will say 2.1.0. The count of three below covers the two earlier checks and the
    // stalled one.
    const auto second = run(notifier()->check());
    EXPECT_EQ(second.value->value().latest, QStringLiteral("2.0.0"));
    stallRelease = false;
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    EXPECT_EQ(server.count(), 3u);
    EXPECT_EQ(updateState().value()->latest, QStringLiteral("2.1.0"));
    // The release has no assets and no html_url, so the address is the latest-release page built
    // from the repository.
    EXPECT_EQ(updateState().value()->url, QStringLiteral("https://github.com/o/n/releases/latest"));
}

TEST_F(ZarvoUpdateTest, DismissingHidesThatVersionOnly) {
    open(system);
    releaseBody = releaseJson("v2.0.0", "[]");
    run(notifier()->check());
    // The dismissal is tied to the version text. The same release is no longer offered, but 2.1.0
    // is a different version and appears again.
    notifier()->dismiss(QStringLiteral("2.0.0"));
    EXPECT_FALSE(updateState().offersUpdate());
    releaseBody = releaseJson("v2.1.0", "[]");
    run(notifier()->check());
    EXPECT_TRUE(updateState().offersUpdate());
}

TEST_F(ZarvoUpdateTest, DownloadsWithProgressThroughThePartFile) {
    open(system);
    const QString file = home.file(QStringLiteral("Zarvo-2.0.0.dmg"));
    const auto ended = run(notifier()->download(server.url(QStringLiteral("/Zarvo.dmg")), file));
    // A failed download is reported by an exception, which run() has caught as text, so the error
    // has to be ruled out before the file is examined.
    ASSERT_FALSE(ended.error) << ended.error->toStdString();
    EXPECT_EQ(QFileInfo(file).size(), 1000);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    ASSERT_FALSE(progressSeen.empty());
    EXPECT_EQ(progressSeen.front(), 0.0);
    // A complete body of 1000 bytes brings the progress to 0.99. The full 1.0 is left for a
    // finished install, as the replacement test shows.
    EXPECT_EQ(progressSeen.back(), 0.99);
    // Only rising, whether the body arrives in one piece or in many.
    EXPECT_TRUE(std::is_sorted(progressSeen.begin(), progressSeen.end()));
    EXPECT_EQ(server.requests().back().header("user-agent"), "Zarvo-updater");
}

TEST_F(ZarvoUpdateTest, AFailedDownloadLeavesNoPartFile) {
    open(system);
    const QString file = home.file(QStringLiteral("Zarvo-2.0.0.dmg"));
    imageSent = 900;
    // One case for each way a download ends early: a body cut at 900 of 1000 bytes, an error
    // status, and a redirect to a host the rule does not allow.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/Zarvo.dmg"), QStringLiteral("incomplete: 900/1000")},
        {QStringLiteral("/missing.dmg"), QStringLiteral("HTTP 404")},
        {QStringLiteral("/elsewhere.dmg"), QStringLiteral("redirect refused: http://127.0.0.2:9/Zarvo.dmg")},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path.toStdString());
        const auto ended = run(notifier()->download(server.url(path), file));
        ASSERT_TRUE(ended.error.has_value());
        EXPECT_TRUE(ended.error->contains(error)) << ended.error->toStdString();
        // Neither the partial file nor the final name may remain, or a broken image could later
        // pass for a complete one. The cases share one file name, so a remainder would also spoil
        // the next case.
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(ZarvoUpdateTest, ReplacesTheBundleAndRelaunches) {
    open(system);
    // A leftover from an earlier update. The listing of the updates folder further down must show
    // the new image alone.
    QDir().mkpath(support() + QStringLiteral("/updates/stale"));
    const auto ended = run(notifier()->installMacOS(image()));
    ASSERT_EQ(ended.value, std::optional<bool>(true)) << updateState().error.value_or(QString()).toStdString();
    // The order matters. The image is attached before the installed app is touched, and a leftover
    // .old is removed so that the move has a free target. The running bundle is moved aside rather
    // than deleted, so it can return if the copy fails. The quarantine mark is taken off the copy
    // in its final place.
    EXPECT_EQ(system->calls(), (QStringList{
                                   QStringLiteral("hdiutil attach ~/support/updates/Zarvo-2.0.0.dmg -nobrowse -quiet -mountpoint ~/system/tmp/MOUNT"),
                                   QStringLiteral("rm -rf ~/Applications/Zarvo.app.old"),
                                   QStringLiteral("mv ~/Applications/Zarvo.app ~/Applications/Zarvo.app.old"),
                                   QStringLiteral("ditto ~/system/tmp/MOUNT/Zarvo.app ~/Applications/Zarvo.app"),
                                   QStringLiteral("xattr -dr com.apple.quarantine ~/Applications/Zarvo.app"),
                                   QStringLiteral("hdiutil detach ~/system/tmp/MOUNT -quiet"),
                               }));
    // The running app is verified first and the app in the mounted image second, since the new
    // signature is compared with the one already installed.
    ASSERT_EQ(system->verified.size(), 2);
    EXPECT_EQ(system->verified[0], QStringLiteral("~/Applications/Zarvo.app"));
    EXPECT_TRUE(system->verified[1].startsWith(QStringLiteral("~/system/tmp/zarvo-update-2.0.0-")));
    EXPECT_EQ(versionOf(bundle()), QStringLiteral("new"));
    // The old copy is still there because its removal is left to the detached shell, which this
    // fake does not run.
    EXPECT_EQ(versionOf(bundle() + QStringLiteral(".old")), QStringLiteral("old"));
    EXPECT_EQ(QDir(support() + QStringLiteral("/updates")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Zarvo-2.0.0.dmg")});
    // The mount folder was private and is gone.
    EXPECT_TRUE(QDir(system->tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    ASSERT_EQ(system->detached.size(), 1u);
    const auto& [shell, arguments] = system->detached[0];
    EXPECT_EQ(shell, QStringLiteral("/bin/sh"));
    // After "-c" and the script, the shell takes the next argument as $0. The last four therefore
    // arrive as $1 to $4: the rm tool, the old bundle, the opener and the new bundle.
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments[0], QStringLiteral("-c"));
    // Paths reach the script as arguments and not as part of its text, so a space or a quote in a
    // folder name is not parsed by the shell.
    EXPECT_FALSE(arguments[1].contains(home.path()));
    EXPECT_EQ(arguments.mid(3), (QStringList{system->bin() + QStringLiteral("/rm"), bundle() + QStringLiteral(".old"),
                                             QStringLiteral("/usr/bin/open"), bundle()}));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(system->exited, std::optional<int>(0));
    EXPECT_EQ(updateState().progress, std::optional<double>(1.0));
    EXPECT_EQ(progressSeen.back(), 1.0);
}

TEST_F(ZarvoUpdateTest, AFailureAtAnyStepLeavesTheOldBundleInPlace) {
    struct Case {
        const char* name;
        std::function<void(FakeBundleSystem&)> arrange;
        QString error;
    };
    // Each row makes one step fail and gives a piece of the message expected for it. The signature
    // rows cover a new app that fails verification, one from another team, one with another
    // identifier, and a running build that has no team to compare with.
    const Case cases[] = {
        {"attach", [](FakeBundleSystem& s) { s.fail(QStringLiteral("fail-attach")); }, QStringLiteral("hdiutil attach: exit 1, image not recognised")},
        {"no app", [](FakeBundleSystem& s) { s.fail(QStringLiteral("no-app")); }, QStringLiteral("в образе нет .app")},
        {"unverified", [](FakeBundleSystem& s) { s.fresh.reset(); }, QStringLiteral("подпись нового приложения не прошла проверку")},
        {"other team", [](FakeBundleSystem& s) { s.fresh->team = QStringLiteral("TEAM2"); }, QStringLiteral("подписано другим")},
        {"other app", [](FakeBundleSystem& s) { s.fresh->identifier = QStringLiteral("app.other"); }, QStringLiteral("подписано другим")},
        {"unsigned build", [](FakeBundleSystem& s) { s.running->team.clear(); }, QStringLiteral("нет подписи разработчика")},
        {"move", [](FakeBundleSystem& s) { s.fail(QStringLiteral("fail-mv")); }, QStringLiteral("mv ")},
        {"copy", [](FakeBundleSystem& s) { s.fail(QStringLiteral("fail-ditto")); }, QStringLiteral("ditto ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name becomes part of the folder, as "no app" gives system-no-app. Each case so
        // begins without the flags and the log of the one before.
        auto fresh = std::make_shared<FakeBundleSystem>(home.path(), QStringLiteral("system-") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        // The cases all work on the one bundle the fixture made. That holds because each failure
        // must leave it in place, still reading "old".
        fresh->executable = system->executable;
        c.arrange(*fresh);
        open(fresh);
        const auto ended = run(notifier()->installMacOS(image()));
        EXPECT_EQ(ended.value, std::optional<bool>(false));
        EXPECT_EQ(versionOf(bundle()), QStringLiteral("old"));
        const QString error = updateState().error.value_or(QString());
        // The reason stands in brackets between a fixed opening and the advice to fetch the image
        // from the release page. Only the middle part differs from case to case.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось обновить автоматически (")));
        EXPECT_TRUE(error.endsWith(QStringLiteral("). Скачайте dmg со страницы релиза.")));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(updateState().progress, std::nullopt);
        // A failed install must leave the running app alone: no exit and no relaunch command.
        EXPECT_FALSE(fresh->exited.has_value());
        EXPECT_TRUE(fresh->detached.empty());
        const QStringList calls = fresh->calls();
        // A failure that comes before the first tool leaves no log. Otherwise the last call has to
        // be a forced detach, even where the attach itself failed, and the mount folder must be
        // gone.
        if (!calls.isEmpty()) {
            EXPECT_TRUE(calls.back().startsWith(QStringLiteral("hdiutil detach ~/system-"))) << calls.back().toStdString();
            EXPECT_TRUE(calls.back().endsWith(QStringLiteral("/tmp/MOUNT -quiet -force"))) << calls.back().toStdString();
        }
        EXPECT_TRUE(QDir(fresh->tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        progressSeen.clear();
    }
}

TEST_F(ZarvoUpdateTest, AnOldBundleThatCouldNotBePutBackIsNeverTouchedAgain) {
    // The two flags work together. The bundle moves to .old, the copy fails, and the move back
    // fails as well, which leaves the .old folder as the sole copy of the app.
    system->fail(QStringLiteral("fail-ditto"));
    system->fail(QStringLiteral("fail-mv-back"));
    open(system);
    EXPECT_EQ(run(notifier()->installMacOS(image())).value, std::optional<bool>(false));
    const QString error = updateState().error.value_or(QString());
    // The message has to name the folder, as the user needs it to put the app back by hand.
    EXPECT_TRUE(error.contains(bundle() + QStringLiteral(".old"))) << error.toStdString();
    EXPECT_EQ(versionOf(bundle() + QStringLiteral(".old")), QStringLiteral("old"));

    // A second attempt gives up at once: the old copy stays where it is.
    const int callsBefore = static_cast<int>(system->calls().size());
    // A normal install begins by deleting .old, which here would destroy the last copy. The retry
    // must stop before any tool runs, so the log does not grow.
    EXPECT_EQ(run(notifier()->installMacOS(image())).value, std::optional<bool>(false));
    EXPECT_EQ(system->calls().size(), callsBefore);
    EXPECT_EQ(versionOf(bundle() + QStringLiteral(".old")), QStringLiteral("old"));
    EXPECT_EQ(updateState().error, error);
}

TEST_F(ZarvoUpdateTest, AVersionThatCouldNameAnotherFolderIsRefused) {
    open(system);
    ZarvoUpdateInfo info = image();
    // The version becomes part of the image's file name and of the mount folder's name, so path
    // separators in it would lead out of the updates folder. It is refused before the download,
    // hence no request at all.
    info.latest = QStringLiteral("../../x");
    EXPECT_EQ(run(notifier()->installMacOS(info)).value, std::optional<bool>(false));
    EXPECT_TRUE(updateState().error->contains(QStringLiteral("недопустимая версия")));
    EXPECT_TRUE(system->calls().isEmpty());
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(ZarvoUpdateTest, OnThisSystemTheReleasePageOpensAndNoBundleIsTouched) {
    // Uses the real bundle system of the platform the test runs on, with the app's own address
    // rule in force.
    open(BundleSystem::native(), false);
    run(notifier()->check());
    ASSERT_TRUE(updateState().value()->url.endsWith(QStringLiteral(".dmg")));
    EXPECT_EQ(run(notifier()->openDownload()).value, std::optional<bool>(true));
    EXPECT_EQ(updateState().error, std::nullopt) << "moving the app helps nothing where it never replaces itself";
    // The release offers a disk image, yet the page is what opens, because the image is of no use
    // on this system. The single request counted below is the check, so the image was not fetched.
    EXPECT_EQ(uris->launched, QList<QUrl>{QUrl(QStringLiteral("https://github.com/o/n/releases/latest"))});
    EXPECT_FALSE(QDir(support() + QStringLiteral("/updates")).exists());
    EXPECT_EQ(versionOf(bundle()), QStringLiteral("old"));
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(ZarvoUpdateTest, AnAppRunFromItsDiskImageIsAskedToMoveFirstAndGetsTheImage) {
    // A path below /Volumes means the app runs from a mounted image, where its bundle cannot be
    // replaced.
    system->executable = QStringLiteral("/Volumes/Zarvo/Zarvo.app/Contents/MacOS/zarvo");
    open(system);
    // The call reports true because the image's address was opened, although the error field holds
    // the request to move the app first. A caller cannot tell from the result alone that nothing
    // was installed.
    EXPECT_EQ(run(notifier()->installMacOS(image())).value, std::optional<bool>(true));
    EXPECT_EQ(updateState().error, QStringLiteral("Сначала перетащите «Зарво» в папку Программы и запустите оттуда — тогда обновление пройдёт само."));
    EXPECT_EQ(uris->launched, QList<QUrl>{QUrl(image().url)});
    EXPECT_TRUE(system->calls().isEmpty());
}

TEST_F(ZarvoUpdateTest, AnAddressOffTheReleaseHostsIsRefused) {
    open(system, false);
    // The first address has the right host but plain http; the second has https but a foreign
    // host. Each must be refused for its own reason.
    for (const std::string url : {"http://github.com/o/n/releases/download/v2.0.0/Zarvo.dmg", "https://evil.example/releases/tag/v2.0.0"}) {
        SCOPED_TRACE(url);
        releaseBody = releaseJson("v2.0.0", R"([{"name":"Zarvo.dmg","browser_download_url":")" + url + R"("}])");
        // An address that is not a disk image goes in as html_url with no assets, so the page
        // address passes through the same rule as an image address.
        if (!url.ends_with(".dmg")) releaseBody = releaseJson("v2.0.0", "[]", R"(,"html_url":")" + url + R"(")");
        run(notifier()->check());
        EXPECT_EQ(run(notifier()->openDownload()).value, std::optional<bool>(false));
        EXPECT_TRUE(updateState().error->startsWith(QStringLiteral("Не удалось обновить автоматически (адрес не из репозитория релизов")));
    }
    EXPECT_TRUE(uris->launched.isEmpty());
    EXPECT_TRUE(system->calls().isEmpty());
    EXPECT_EQ(versionOf(bundle()), QStringLiteral("old"));
}

}  // namespace
}  // namespace zarvo::test
