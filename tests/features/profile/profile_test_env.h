/*
 * Assembles the stack in a fixed order: preferences in a temporary home, options for the core on a
 * free port, the HTTP client, then a container whose providers are overridden with these objects.
 * Before the test body starts, SetUp loads the folders through the container and initialises the
 * core. Derived fixtures steer this through virtual hooks that SetUp reads, so whatever a hook
 * depends on must be ready before SetUp runs. The helpers turn asynchronous repository calls into
 * blocking ones by running the event loop, and throw when no result arrives in time.
 */
#pragma once

// A whole profile stack for one test: its own folders, preferences, database, HTTP client, a
// loopback server serving subscriptions, and the stand-in core on its own loopback port, all
// reached through one container.

#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/http_client/dio_http_client.h"
#include "core/http_client/http_client_provider.h"
#include "core/localization/locale_preferences.h"
#include "core/model/environment.h"
#include "core/notification/recording_notices.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/data/profile_mapping.h"
#include "features/profile/notifier/profile_action_services.h"
#include "features/profile/subscription_server.h"
#include "support/core_control.h"
#include "support/test_env.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::test {

// Stands in for the real connection. Both methods finish without suspending, so a call is already
// recorded when control returns to the caller.
class RecordingReconnector final : public ProfileReconnector {
public:
    QCoro::Task<> reconnect(std::optional<ProfileEntity> profile) override {
        // An empty optional is recorded like a profile, so the length of `calls` counts reconnects
        // with and without one.
        calls.push_back(std::move(profile));
        co_return;
    }
    QCoro::Task<> abortConnection() override {
        ++aborts;
        co_return;
    }
    std::vector<std::optional<ProfileEntity>> calls;
    int aborts = 0;
};

// The container of one test with everything of the profile area redirected into the test's own
// folder and ports.
class ProfileStackTest : public ::testing::Test {
protected:
    // The scheduler's clock starts at the real time unless a fixture passes a fixed start.
    explicit ProfileStackTest(qint64 wallClockMs = QDateTime::currentMSecsSinceEpoch()) : scheduler(wallClockMs) {}

    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        // A failed ASSERT leaves just this function, with `container` still null. GoogleTest then
        // skips the test body but still calls TearDown, and a derived SetUp that continues must
        // check HasFatalFailure() first.
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        // The language is written before the container exists, so the first provider that reads it
        // finds it in place. An empty language leaves the key unset.
        if (!language().isEmpty()) {
            ASSERT_TRUE(store->set(LocalePreferences::kKey, language()).has_value());
        }
        coreOptions.coreInterface.port = freeLoopbackPort();
        coreOptions.coreInterface.libraryPath = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so");
        // The taken port is simulated by the listener check's answer, so no second program or
        // socket is needed.
        if (corePortTaken())
            coreOptions.coreInterface.listenerCheck = [](quint16) -> std::expected<LoopbackListener, QString> {
                return LoopbackListener::foreign;
            };
        // The last argument takes a duration and returns at once, so waits the client makes
        // through it cost no test time.
        http = std::make_shared<DioHttpClient>(
            httpTimeLimit, QStringLiteral("Quarnel/1.0.0 (linux) like ClashMeta v2ray sing-box"),
            [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; });
        std::vector<state::Override> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
            environmentProvider.overrideWithValue(Environment::dev),
            httpClientProvider.overrideWithValue(http),
            tavrikCoreServiceOptionsProvider.overrideWithValue(coreOptions),
            toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)),
            errorAlertServiceProvider.overrideWithValue(std::static_pointer_cast<ErrorAlertService>(alerts)),
        };
        if (recordReconnects())
            overrides.push_back(profileReconnectorProvider.overrideWithValue(std::static_pointer_cast<ProfileReconnector>(reconnector)));
        // Appended after the fixture's own overrides and before the container is built, since the
        // list is handed over when it is constructed.
        for (auto& extra : extraOverrides()) overrides.push_back(std::move(extra));
        container = std::make_unique<state::Container>(std::move(overrides), &scheduler);
        ASSERT_TRUE(awaitTask(state::future(*container, appDirectoriesProvider)).has_value());
        // The start-up sets the core up before anything else uses it.
        const auto setUp = awaitTask(container->read(tavrikCoreServiceProvider)->init());
        // Two layers are checked: the outer optional is empty when init() did not end in time, the
        // inner result tells whether the core was set up. With a taken port init() must end, but
        // with an error.
        ASSERT_TRUE(setUp.has_value());
        if (corePortTaken()) {
            ASSERT_FALSE(setUp->has_value());
        } else {
            ASSERT_TRUE(setUp->has_value()) << setUp->error().detail.toStdString();
        }
    }

    // The container goes first, then leftover events run while the scheduler, server and recorders
    // still exist.
    void TearDown() override {
        container.reset();
        drainEvents();
    }

    virtual std::vector<state::Override> extraOverrides() { return {}; }
    // Whether another program holds the core's port from the start (as the listener check
    // reports): the core is then never set up.
    virtual bool corePortTaken() const { return false; }
    // The app's language, when a test sets one.
    virtual QString language() const { return {}; }
    // Whether the profiles reach `reconnector` instead of the real connection.
    virtual bool recordReconnects() const { return true; }

    // Throws instead of asserting, because the ASSERT macros need a function returning void.
    // GoogleTest reports the exception as a failure of the test.
    std::shared_ptr<ProfileRepository> repository() {
        auto repo = awaitTask(state::future(*container, profileRepositoryProvider));
        if (!repo) throw std::runtime_error("the profile repository did not load");
        return *repo;
    }
    std::shared_ptr<ProfileDataSource> dataSource() { return container->read(profileDataSourceProvider); }
    ProfilePathResolver paths() { return container->read(profilePathResolverProvider); }

    template <class T>
    T run(QCoro::Task<T> task) {
        // Strips just the timeout layer. When T is itself a result type, the caller still has to
        // check it for an error.
        auto out = awaitTask(std::move(task));
        if (!out) throw std::runtime_error("the operation did not end in time");
        return std::move(*out);
    }

    // Every stored profile, in the list's order.
    std::vector<ProfileEntity> profiles() {
        // Declared before the subscription, whose callback writes to it by reference, so it is
        // destroyed after the subscription. The first list delivered is enough, and each call
        // subscribes afresh and so sees the current rows.
        std::optional<ProfileResult<std::vector<ProfileEntity>>> out;
        auto sub = repository()->watchAll([&](const auto& r) { out = r; });
        test::waitUntil([&] { return out.has_value(); });
        if (!out || !*out) throw std::runtime_error("the profile list cannot be read");
        return **out;
    }
    // The names of the files in the profile folder, sorted.
    QStringList profileFolder() {
        // Hidden files are included so that a leftover dot file shows up too.
        return QDir(paths().directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file; use
    // QFile::exists to tell them apart.
    QByteArray profileFile(const QString& id) {
        QFile file(paths().file(id).value());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Read once, when SetUp builds the client, so a derived fixture has to change it before
    // calling the base SetUp.
    std::chrono::milliseconds httpTimeLimit = std::chrono::seconds(5);
    TempHome home;
    state::ManualScheduler scheduler;
    std::shared_ptr<PreferencesStore> store;
    TavrikCoreService::Options coreOptions;
    std::shared_ptr<DioHttpClient> http;
    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    std::shared_ptr<RecordingErrorAlertService> alerts = std::make_shared<RecordingErrorAlertService>();
    std::shared_ptr<RecordingReconnector> reconnector = std::make_shared<RecordingReconnector>();
    SubscriptionServer server;
    // Declared last, so even without TearDown it would be destroyed before the scheduler it points
    // to.
    std::unique_ptr<state::Container> container;
};

}  // namespace zarvo::test
