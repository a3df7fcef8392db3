// The edition's service end to end: the real start-up of a fresh install over the stand-in core and
// a loopback service. The home page offers pairing; once the bot has issued a key the app fetches
// the edition's profile, makes it active and connects with it. A key that has expired shows the
// expired card instead.

#include "bootstrap.h"

#include "core/logger/logger_controller.h"
#include "features/app/widget/app_view.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/home/overview/home_page.h"
#include "features/home/widget/connection_circle.h"
#include "features/profile/subscription_server.h"
#include "features/profile/widget/main_profile_tile.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/crash_server.h"
#include "features/tolvane/data/tolvane_files.h"
#include "features/tolvane/widget/crash_report_banner.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/widget/expired_card.h"
#include "features/tolvane/widget/pair_card.h"
#include "support/startup_options.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"
#include "utils/with_timeout.h"
#include "utils/detached_task.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvo {
namespace {

// Runs the real start-up against a loopback server and reads the outcome from the window, the
// provider container and the captured console lines. A test first serves its routes and writes any
// key file, then calls start(), which builds the controller that the accessors below it go
// through. Pages change on the event loop, so tests poll with waitUntil before they look at
// widgets. The crash fixture adds stop(), which lets one test go through two runs over the same
// home folder.
class EditionAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(false);
        setDetachedErrorHandler([this](std::exception_ptr error) { detachedErrors << state::exceptionText(error); });
        QFile preferences(home.file(QStringLiteral("prefs.json")));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        // The file is closed when SetUp returns, so its contents are on disk before a test calls
        // start().
        preferences.write(R"({"intro_completed": true, "locale": "en"})");
    }
    void TearDown() override {
        // The window shows state held in the controller's container, so it is deleted first; each
        // drain lets pending events finish before the next part goes. The controller is null if a
        // test ended before start().
        if (controller) delete controller->shownWindow();
        test::drainEvents();
        controller.reset();
        test::drainEvents();
        log::LoggerController::reset();
        qInstallMessageHandler(nullptr);
        // The handler captures this fixture, so it must be removed before the fixture is
        // destroyed.
        setDetachedErrorHandler({});
        ui::Animations::setEnabled(true);
    }

    // Kept out of SetUp so that a test can prepare server routes and support files before the app
    // first looks for them.
    void start() {
        BootstrapOptions options = test::startupOptionsUnder(home.path());
        // Overrides are matched by the provider's address. The default endpoints override is
        // dropped so that the one pushed below is the only one for that provider.
        std::erase_if(options.overrides, [](const state::Override& o) { return o.provider == &tolvaneEndpointsProvider; });
        TolvaneEndpoints endpoints;
        endpoints.primary = server.url(QString());
        endpoints.bot = QStringLiteral("https://bot.zarvo.invalid/zarvo_bot");
        endpoints.policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
        options.overrides.push_back(tolvaneEndpointsProvider.overrideWithValue(endpoints));
        options.consoleSink = [this](const QString& line) { console << line; };
        controller = std::make_unique<StartupController>(std::move(options));
        controller->start();
        // The order of the two checks matters: homePage() goes through app(), which is null until
        // the window is shown.
        ASSERT_TRUE(test::waitUntil([&] { return app() != nullptr && homePage() != nullptr; })) << log();
    }
    // Creates the support folder if needed and replaces a file of the same name. The file closes
    // on return, so a following start() sees all its bytes.
    void writeSupportFile(const char* name, const QByteArray& bytes) {
        const QString folder = QDir(home.path()).filePath(QStringLiteral("support"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    App* app() const { return qobject_cast<App*>(controller->shownWindow()); }
    state::Container& container() const { return *controller->bootstrap()->container(); }
    // Null whenever the router's current page is another type, so the result should be fetched
    // anew after navigation.
    HomePage* homePage() const { return qobject_cast<HomePage*>(app()->router()->currentPage()); }
    bool connectionIs(const ConnectionStatus& status) const {
        const auto state = container().read(connectionNotifierProvider);
        // isData() is tested first because valueOrNull() is dereferenced; a loading or failed
        // state therefore counts as no match.
        return state.isData() && *state.valueOrNull() == status;
    }
    std::string log() const { return console.join(u'\n').toStdString(); }
    bool consoleHas(const QString& text) const {
        // Matches within single lines, so a text that spans two console entries is not found.
        return std::any_of(console.begin(), console.end(), [&](const QString& line) { return line.contains(text); });
    }

    test::TempHome home;
    test::SubscriptionServer server;
    std::unique_ptr<StartupController> controller;
    QStringList console;
    QStringList detachedErrors;
};

TEST_F(EditionAccessTest, AFreshInstallPairsFetchesTheEditionProfileAndConnects) {
    // The profile is served from the start, but the pairing route is added only once the code is
    // known.
    server.serve("/zarvo/FRESHKEY", test::fixture(QStringLiteral("plain_links.txt")));
    start();
    ASSERT_TRUE(test::waitUntil([&] { return homePage()->findChild<PairCard*>() != nullptr; })) << log();
    EXPECT_EQ(homePage()->profileTile(), nullptr);
    auto* card = homePage()->findChild<PairCard*>();
    // Takes the second underscore-separated field of the "start" parameter: "x_ABCDEFGHIJ" gives
    // "ABCDEFGHIJ", ten characters. Without an underscore the result is empty and the size check
    // stops the test.
    const QString code = QUrlQuery(QUrl(card->link())).queryItemValue(QStringLiteral("start")).section(u'_', 1, 1);
    ASSERT_EQ(code.size(), 10);

    // The bot issues the key; the next poll picks it up.
    server.serve("/zarvo/pair/" + code.toStdString(),
                 QString(R"({"sub": "%1", "mirrors": []})").arg(server.url(QStringLiteral("/zarvo/FRESHKEY"))).toUtf8());
    // The longer limit leaves room for the next poll as well as the profile fetch that follows it.
    ASSERT_TRUE(test::waitUntil([&] { return homePage()->profileTile() != nullptr; }, std::chrono::seconds(30))) << log();
    EXPECT_EQ(homePage()->profileTile()->profile().name(), QStringLiteral("Зарво"));
    EXPECT_EQ(container().read(zarvoAccessProvider), ZarvoAccess::ok);
    EXPECT_TRUE(homePage()->slot(QStringLiteral("zarvoAccessNoticeSlot"))->isHidden());
    // The key is part of the profile's URL, so logging that URL whole would fail this check.
    EXPECT_FALSE(console.join(u'\n').contains(QStringLiteral("FRESHKEY"))) << "the key reached the log";

    QTest::mouseClick(app()->findChild<ConnectionCircle*>(QStringLiteral("home_connection_button")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return connectionIs(ConnectionStatus::connected()); })) << log();
    // An exception that escapes a detached task does not reach the test body; the handler from
    // SetUp collects it here.
    EXPECT_TRUE(detachedErrors.isEmpty()) << detachedErrors.join(u'\n').toStdString();
}

TEST_F(EditionAccessTest, AnExpiredKeyShowsTheExpiredCard) {
    server.serve("/zarvo/OLDKEY", test::SubscriptionServer::Route{402, {}, "", false});
    // With the key file in place before start(), the app has a key from the beginning and needs no
    // pairing; the server answers its URL with 402.
    writeSupportFile(TolvaneFiles::kKeyFile,
                     QString(R"({"sub": "%1", "mirrors": []})").arg(server.url(QStringLiteral("/zarvo/OLDKEY"))).toUtf8());
    start();
    ASSERT_TRUE(test::waitUntil([&] { return container().read(zarvoAccessProvider) == ZarvoAccess::expired; })) << log();
    // Without a profile: once in place of the profile tile, once as the banner.
    ASSERT_TRUE(test::waitUntil([&] { return homePage()->findChildren<ExpiredCard*>().size() == 2; }));
    EXPECT_TRUE(consoleHas(QStringLiteral("tolvane profile: key expired (402)")));
    EXPECT_EQ(homePage()->profileTile(), nullptr);
}


// A crash in one run is reported at the next start, and the home page says so.
class CrashReportEndToEndTest : public EditionAccessTest {
protected:
    // Crash reporting is process-wide state, so it is reset here to keep it from reaching the next
    // test.
    void TearDown() override {
        ZarvoCrash::reset();
        EditionAccessTest::TearDown();
    }
    // Ends one run inside the same process. The home folder, the servers and the console lines
    // stay, so a later start() finds the files of the first run, and consoleHas() searches the
    // output of both.
    void stop() {
        delete controller->shownWindow();
        test::drainEvents();
        controller.reset();
        test::drainEvents();
        log::LoggerController::reset();
        ZarvoCrash::reset();
    }
    test::CrashServer reports;
};

TEST_F(CrashReportEndToEndTest, ACrashOfOneRunIsReportedAtTheNextStart) {
    // The key's subscription points at the crash server, which is where the report is later
    // expected.
    writeSupportFile(TolvaneFiles::kKeyFile,
                     QString(R"({"sub": "%1", "mirrors": []})").arg(reports.subscription(QStringLiteral("/s"))).toUtf8());
    const QString support = QDir(home.path()).filePath(QStringLiteral("support"));
    // The first run: an ordinary failure and a fault escape two detached tasks.
    ZarvoCrash::install(support);
    start();
    // The co_return is never reached, but it makes the lambda a coroutine. Without it the
    // exception would be thrown straight into the test instead of being carried by the task.
    startDetached([]() -> QCoro::Task<> {
        throw TimeoutError(std::chrono::milliseconds(5000));
        co_return;
    }());
    startDetached([]() -> QCoro::Task<> {
        throw std::logic_error("the list was read past its end");
        co_return;
    }());
    // Waits until the fault is recorded; stopping earlier could leave the second run with nothing
    // to send.
    ASSERT_TRUE(test::waitUntil([&] { return ZarvoCrash::pending().crash; }));
    ASSERT_TRUE(test::waitUntil([&] { return homePage()->findChild<CrashReportBanner*>() != nullptr; }));
    // Nothing was pending at this start: no note.
    EXPECT_TRUE(homePage()->findChild<CrashReportBanner*>()->isHidden());
    // In the run where it happens the crash is only stored, not sent.
    EXPECT_TRUE(reports.reports().empty());
    stop();

    // The next run sends it and tells the user.
    ZarvoCrash::install(support);
    start();
    auto* note = homePage()->findChild<CrashReportBanner*>();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return note->text().contains(QStringLiteral("Отчёт отправлен разработчику")); }))
        << note->text().toStdString() << log();
    const auto sent = reports.reports();
    // Exactly one report: the first run sent none, and only the fault counts as a crash, not the
    // timeout.
    ASSERT_EQ(sent.size(), 1u);
    const auto json = sent[0].json();
    const QString crash = QString::fromStdString(json["crash"].get<std::string>());
    EXPECT_TRUE(crash.contains(QStringLiteral("the list was read past its end"))) << crash.toStdString();
    EXPECT_FALSE(crash.contains(QStringLiteral("TimeoutException")));
    // Checked before the key's absence, since an empty log would pass that check without proving
    // anything.
    EXPECT_FALSE(QString::fromStdString(json["app_log"].get<std::string>()).isEmpty());
    EXPECT_FALSE(QString::fromStdString(json["app_log"].get<std::string>()).contains(QStringLiteral("KEY1")));
    // Once sent, the crash is no longer pending.
    EXPECT_FALSE(ZarvoCrash::pending().crash);
    EXPECT_TRUE(consoleHas(QStringLiteral("zarvo crash: report sent via http://127.0.0.1:"))) << log();
}

}  // namespace
}  // namespace zarvo
