// The About page on a window with the overlay and notice layers: what it shows, the copied app
// information, and how it answers the update check's outcomes.

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "core/notification/recording_notices.h"
#include "features/about/overview/about_page.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/notifier/app_update_notifier.h"
#include "support/overlay_kit.h"
#include "ui/overlay/new_version_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Answers with the queued results, one per call, after a turn of the event loop.
class QueuedRepository final : public AppUpdateRepository {
public:
    QCoro::Task<std::expected<RemoteVersionEntity, AppUpdateFailure>> getLatestVersion() override {
        ++calls;
        // An empty queue answers with a failure, since takeFirst() needs at least one element. A
        // test that queues too few results therefore sees an error outcome.
        auto next = results.isEmpty() ? std::expected<RemoteVersionEntity, AppUpdateFailure>(
                                            std::unexpected(AppUpdateFailure::unexpected()))
                                      : results.takeFirst();
        co_return next;
    }
    QList<std::expected<RemoteVersionEntity, AppUpdateFailure>> results;
    int calls = 0;
};

// Fixed values that the expected texts below are built from; only the release kind varies between
// fixtures.
AppInfoEntity appInfo(Release kind = Release::general) {
    AppInfoEntity info;
    info.name = QStringLiteral("Zarvo");
    info.version = QStringLiteral("2.5.7");
    info.buildNumber = QStringLiteral("42");
    info.release = kind;
    info.operatingSystem = QStringLiteral("linux");
    info.operatingSystemVersion = QStringLiteral("6.1");
    info.environment = Environment::dev;
    return info;
}

// The tag and the address both derive from the version: "2.6.0" gives the tag "v2.6.0" and an
// address ending in "/tag/v2.6.0".
RemoteVersionEntity remote(const QString& version) {
    RemoteVersionEntity r;
    r.version = version;
    r.releaseTag = QLatin1Char('v') + version;
    r.url = QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v") + version;
    return r;
}

class AboutPageTest : public ::testing::Test {
protected:
    // Returns only once the translations have loaded and the version label is filled in, so the
    // tests can compare texts straight away.
    explicit AboutPageTest(Release kind = Release::general)
        : at({900, 700}, {appInfoProvider.overrideWithValue(appInfo(kind)),
                          appUpdateRepositoryProvider.overrideWithValue(repository),
                          toastServiceProvider.overrideWithValue(toasts)}) {
        waitUntil([&] { return at.container->read(translationsProvider).hasValue(); });
        page = new AboutPage(*at.container, {}, &at.window);
        page->resize(at.window.size());
        page->show();
        waitUntil([&] { return page->findChild<QLabel*>(QStringLiteral("version"))->text().contains(u"2.5.7"); });
    }

    // Looks the button up by its object name, not by its translated text; the name has to match
    // exactly, or the result is null.
    QPushButton* tile(const char* name) { return page->findChild<QPushButton*>(QString::fromLatin1(name)); }

    std::shared_ptr<QueuedRepository> repository = std::make_shared<QueuedRepository>();
    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    // Must stay declared after repository and toasts: members are initialised in declaration
    // order, and the overrides given to this one read both pointers.
    OverlayWindow at;
    AboutPage* page = nullptr;
};

TEST_F(AboutPageTest, ShowsTheVersionAndCopiesTheAppInformationExactly) {
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("Version 2.5.7 dev"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("appTitle"))->text(), QStringLiteral("Zarvo"));
    page->findChild<QAction*>(QStringLiteral("addToClipboard"))->trigger();
    // The first line joins name, version, build number and environment, the second names the
    // release kind, and the third gives the system with its version in brackets.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Zarvo v2.5.7 (42) [dev]\ngeneral release\nlinux [6.1]"));
}

TEST_F(AboutPageTest, TheLinksOpenTheirPages) {
    tile("termsAndConditions")->click();
    tile("telegramChannel")->click();
    // Launches are recorded in click order, so index 0 belongs to the first tile and index 1 to
    // the second.
    ASSERT_TRUE(waitUntil([&] { return at.uris->launched.size() == 2; }));
    EXPECT_EQ(at.uris->launched[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(at.uris->launched[1], AppAddresses::build().repository);
}

// Three results are queued and each click takes the next one, so the three stages below must stay
// in the order of the queue: 2.5.7 equals the running version, 2.6.0 is newer, and the last is a
// failure.
TEST_F(AboutPageTest, TheUpdateOutcomesShowAToastADialogOrAnErrorToast) {
    ASSERT_TRUE(tile("checkForUpdate")->isVisible());
    // The newest version: a success toast, no dialog.
    repository->results = {remote(QStringLiteral("2.5.7")), remote(QStringLiteral("2.6.0")),
                           std::unexpected(AppUpdateFailure::unexpected(ErrorObject(QStringLiteral("offline"))))};
    tile("checkForUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts->successes.size() == 1; }));
    EXPECT_EQ(toasts->successes.front(), QStringLiteral("Already using the latest version"));
    // Checked after the toast has arrived, when the outcome has been handled and a dialog would
    // have been a second answer to it.
    EXPECT_EQ(at.layer->top(), nullptr);

    // A newer one: the dialog with both versions; "Update now" opens the release page.
    tile("checkForUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ui::NewVersionDialog*>(at.layer->top()) != nullptr; }));
    auto* dialog = at.layer->top();
    // The running version carries its environment as a suffix, while the remote one is shown bare.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("currentVersion"))->text(), QStringLiteral("2.5.7 dev"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("newVersion"))->text(), QStringLiteral("2.6.0"));
    dialog->findChild<QPushButton*>(QStringLiteral("updateNow"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.uris->launched.size() == 1; }));
    EXPECT_EQ(at.uris->launched.front(), QUrl(QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v2.6.0")));
    // Opening the release page leaves the dialog up, so it is closed here and the failure stage
    // starts with an empty layer.
    dialog->findChild<QPushButton*>(QStringLiteral("later"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->top() == nullptr; }));

    // A failure: an error toast with the short text.
    tile("checkForUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts->errors.size() == 1; }));
    // Still the one success from the first click. Three calls for three clicks also show that the
    // page asked for no check by itself.
    EXPECT_EQ(toasts->successes.size(), 1);
    EXPECT_EQ(repository->calls, 3);
}

TEST_F(AboutPageTest, AReleasePageOffTheRepositoryHostIsNotOpened) {
    // The version is still newer than 2.5.7, so the dialog appears as usual; what must not happen
    // is the launch.
    RemoteVersionEntity elsewhere = remote(QStringLiteral("2.6.0"));
    elsewhere.url = QStringLiteral("https://example.com/zarvo/releases/v2.6.0");
    repository->results = {elsewhere};
    tile("checkForUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->top() != nullptr; }));
    at.layer->top()->findChild<QPushButton*>(QStringLiteral("updateNow"))->click();
    // An absence gives no condition to wait for, so the pending events are run first and a delayed
    // launch would show up in the list.
    drainEvents();
    EXPECT_TRUE(at.uris->launched.isEmpty());
}

// TEST_F needs a fixture that can be built without arguments, so the other release kind is fixed
// in a subclass.
class OtherReleaseAboutPageTest : public AboutPageTest {
protected:
    OtherReleaseAboutPageTest() : AboutPageTest(Release::googlePlay) {}
};

TEST_F(OtherReleaseAboutPageTest, ShowsNoUpdateTile) {
    EXPECT_FALSE(tile("checkForUpdate")->isVisible());
    // A widget on a hidden page also reports itself as not visible. Another tile being visible
    // shows that the update tile is hidden on its own account.
    EXPECT_TRUE(tile("openWorkingDir")->isVisible());
    EXPECT_EQ(repository->calls, 0);
}

}  // namespace
}  // namespace zarvo::test
