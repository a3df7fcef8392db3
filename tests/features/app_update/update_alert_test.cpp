// The update feed: reading its items, the newest release for this platform, and the alert's waits
// (3 days for the same release, never again for an ignored one) against a feed served on loopback.

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/app_update/data/appcast.h"
#include "features/app_update/notifier/update_alert.h"
#include "support/overlay_kit.h"
#include "support/test_env.h"
#include "../../core/http/loopback_server.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// The XML declaration has to be the very first bytes of the document, so the raw string opens
// right before it. The root element declares the sparkle prefix that the attributes written by
// item() use. Passing broken text to serve() without this wrapper is how a test gets an unreadable
// feed.
std::string feed(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="https://feeds.example.org/xml-namespaces/appcast">
<channel><title>Zarvo</title>)" + items + "</channel></rss>";
}

// Nothing is escaped here, so an argument holding a quote or an ampersand would break the XML. An
// empty os still writes the attribute, as an empty value; the alert tests pass it so that the
// release is offered on whatever platform runs them.
std::string item(const std::string& version, const std::string& os, const std::string& url) {
    return "<item><title>Version " + version + "</title><enclosure url=\"" + url + "\" sparkle:version=\"" + version +
           "\" sparkle:os=\"" + os + "\" type=\"application/octet-stream\"/></item>";
}

TEST(AppcastTest, ReadsItemsAndPicksTheNewestForThePlatform) {
    // The third item is written by hand: it has no enclosure, so its version and link must come
    // from child elements instead of attributes. The fourth has a version that cannot be compared.
    const auto items = Appcast::parse(QByteArray::fromStdString(
        feed(item("2.6.0", "linux", "https://github.com/zarvo-app/zarvo/releases/download/v2.6.0/zarvo.tar.gz") +
             item("2.7.0", "windows", "https://github.com/zarvo-app/zarvo/releases/download/v2.7.0/zarvo.exe") +
             "<item><title>Old</title><sparkle:shortVersionString>2.5.0</sparkle:shortVersionString>"
             "<link>https://github.com/zarvo-app/zarvo/releases/tag/v2.5.0</link></item>" +
             item("not-a-version", "", "https://github.com/x"))));
    // An assertion, because the checks below dereference the result, which holds no list after an
    // error.
    ASSERT_TRUE(items.has_value()) << items.error().toStdString();
    // The item with the unusable version is counted too: parsing keeps it, and choosing a release
    // has to pass over it.
    ASSERT_EQ(items->size(), 4);
    EXPECT_EQ(items->at(2).version, QStringLiteral("2.5.0"));
    EXPECT_EQ(items->at(2).link, QUrl(QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v2.5.0")));
    EXPECT_EQ(items->at(1).os, QStringLiteral("windows"));

    // For 2.5.7 on linux, 2.7.0 is out because it is for windows, 2.5.0 because it is older and
    // "not-a-version" because it is no release number, which leaves 2.6.0.
    const auto forLinux = Appcast::newestUpdate(*items, QStringLiteral("2.5.7"), QStringLiteral("linux"));
    ASSERT_TRUE(forLinux.has_value());
    EXPECT_EQ(forLinux->version, QStringLiteral("2.6.0"));
    EXPECT_EQ(Appcast::newestUpdate(*items, QStringLiteral("2.5.7"), QStringLiteral("windows"))->version, QStringLiteral("2.7.0"));
    // An equal version is not an update: 2.6.0 against 2.6.0 gives nothing.
    EXPECT_FALSE(Appcast::newestUpdate(*items, QStringLiteral("2.6.0"), QStringLiteral("linux")).has_value());
    // Elements left open make the parse fail as a whole, with no partial list.
    EXPECT_FALSE(Appcast::parse("<rss><channel><item>").has_value());
}

class UpdateAlertTest : public ::testing::Test {
protected:
    UpdateAlertTest() {
        // Members are initialised before this body runs, so home and uris already exist. The store
        // lives as long as the fixture, which lets one run of the alert see what an earlier run
        // saved.
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        UriUtils::setPlatform(uris);
    }
    // The platform is set through a static call and outlives the fixture, so it is cleared before
    // the next test.
    ~UpdateAlertTest() override { UriUtils::setPlatform(nullptr); }

    void serve(const std::string& body) {
        // The handler answers on later requests, after this call has returned, so it holds its own
        // copy of the body. Call serve() before runWith(), which asks the running server for its
        // address.
        server.server().Get("/main/appcast.xml", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/xml");
        });
        server.start();
    }

    // Runs the alert once with the given answer; returns how many times it was shown.
    int runWith(std::optional<UpdateAlert::Answer> answer) {
        AppInfoEntity info;
        info.version = QStringLiteral("2.5.7");
        AppAddresses addresses = AppAddresses::build();
        addresses.appcast = QUrl(server.url(QStringLiteral("/main/appcast.xml")));
        // Each run gets a new container but the same store, much like restarting the app: only the
        // saved preferences carry over. The client's wait function finishes at once, so no pause
        // between requests costs real time.
        state::Container container({sharedPreferencesProvider.overrideWithValue(store), appInfoProvider.overrideWithValue(info),
                                    appAddressesProvider.overrideWithValue(addresses),
                                    httpClientProvider.overrideWithValue(std::make_shared<DioHttpClient>(
                                        std::chrono::seconds(5), QStringLiteral("test"),
                                        [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; }))});
        int shown = 0;
        bool done = false;
        const auto show = [&shown, answer](QString running, AppcastItem release) -> QCoro::Task<std::optional<UpdateAlert::Answer>> {
            ++shown;
            EXPECT_EQ(running, QStringLiteral("2.5.7"));
            co_return answer;
        };
        // A coroutine reads a lambda's captures through the lambda object but keeps its parameters
        // in its own frame, so everything needed here is passed as a parameter.
        const auto run = [](state::Container& c, UpdateAlert::Show s, bool& flag) -> QCoro::Task<> {
            auto running = UpdateAlert::run(c, std::move(s));
            co_await running;
            flag = true;
        };
        auto task = run(container, show, done);
        // The flag tells "finished without showing" apart from "not finished yet"; without it a
        // result of 0 would prove nothing.
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return shown;
    }

    // Declared before the store, so the temporary folder is destroyed after the store that has its
    // file there.
    TempHome home;
    LoopbackServer server;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<RecordingUriPlatform> uris = std::make_shared<RecordingUriPlatform>();
};

TEST_F(UpdateAlertTest, LaterWaitsThreeDaysAndIgnoreForever) {
    serve(feed(item("2.6.0", "", "https://github.com/zarvo-app/zarvo/releases/download/v2.6.0/zarvo.tar.gz")));
    EXPECT_EQ(runWith(UpdateAlert::Answer::later), 1);
    EXPECT_EQ(runWith(UpdateAlert::Answer::later), 0);
    // Taken after both runs, so it lies slightly later than the saved alert time. Two days on is
    // still inside the wait, and three days plus 60 seconds is past it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(UpdateAlert::isDue(store, QStringLiteral("2.6.0"), now.addDays(2)));
    EXPECT_TRUE(UpdateAlert::isDue(store, QStringLiteral("2.6.0"), now.addDays(3).addSecs(60)));
    // The wait belongs to one release: 2.6.1 is due at once although 2.6.0 was just put off.
    EXPECT_TRUE(UpdateAlert::isDue(store, QStringLiteral("2.6.1"), now));

    (void)store->remove(QString::fromLatin1(UpdateAlert::alertedAtKey));
    // With the saved time removed, the same release is shown again, so from here on only the
    // ignore answer can hold it back.
    EXPECT_EQ(runWith(UpdateAlert::Answer::ignore), 1);
    EXPECT_FALSE(UpdateAlert::isDue(store, QStringLiteral("2.6.0"), now.addDays(30)));
    EXPECT_TRUE(uris->launched.isEmpty());
}

TEST_F(UpdateAlertTest, UpdateNowOpensTheReleaseLink) {
    serve(feed(item("2.6.0", "", "https://github.com/zarvo-app/zarvo/releases/download/v2.6.0/zarvo.tar.gz")));
    EXPECT_EQ(runWith(UpdateAlert::Answer::updateNow), 1);
    EXPECT_EQ(uris->launched,
              QList<QUrl>{QUrl(QStringLiteral("https://github.com/zarvo-app/zarvo/releases/download/v2.6.0/zarvo.tar.gz"))});
}

TEST_F(UpdateAlertTest, UpdateNowOpensOnlyALinkOfTheRepositoryHost) {
    serve(feed(item("2.6.0", "", "https://github.com/zarvo-app/zarvo/releases/download/v2.6.0/zarvo.tar.gz") +
               item("2.7.0", "", "http://github.com/zarvo-app/zarvo/releases/download/v2.7.0/zarvo.tar.gz")));
    // The newest release's link is not https: nothing opens.
    EXPECT_EQ(runWith(UpdateAlert::Answer::updateNow), 1);
    // The older 2.6.0 has an https link, but it is not used as a fallback.
    EXPECT_TRUE(uris->launched.isEmpty());
}

TEST_F(UpdateAlertTest, AnUnreadableFeedShowsNothing) {
    // The run must still come to its end: an exception leaving it would keep the flag in runWith()
    // unset and fail the wait.
    serve("<rss><channel><item>");
    EXPECT_EQ(runWith(UpdateAlert::Answer::later), 0);
}

}  // namespace
}  // namespace zarvo::test
