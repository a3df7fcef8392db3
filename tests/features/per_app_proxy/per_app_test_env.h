/*
 * Builds a complete container around fakes and temporary folders, so that the per-app code runs
 * against a real database and a real loopback server without touching the user's machine. A test
 * arranges its world with seed, setPref and publish, drives a member through run or runVoid, and
 * then compares rows() and what the recorders hold. SetUp has to finish before any of these is
 * used, since they go through the container. A derived fixture with its own SetUp calls this one
 * first. TearDown undoes the process-wide launcher and releases the container while the fakes
 * still exist.
 */
#pragma once

// A container for the per-app proxy: the test's own folders, preferences and database, recorded
// notices, dialogs and exchange services, a source of installed applications the test fills, and
// a loopback server that publishes the automatic lists.

#include "core/db/db_provider.h"
#include "core/dialog/recording_dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/exchange/recording_exchange.h"
#include "core/http_client/dio_http_client.h"
#include "core/http_client/http_client_provider.h"
#include "core/localization/translations_provider.h"
#include "core/notification/recording_notices.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/container.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/data/auto_selection_repository.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "features/profile/subscription_server.h"
#include "support/fake_installed_apps.h"
#include "support/log_capture.h"
#include "support/overlay_kit.h"
#include "support/test_env.h"
#include "utils/uri_utils.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zarvo::test {

class PerAppTest : public ::testing::Test {
protected:
    // A failed assertion here returns early and may leave the container null; googletest then
    // skips the test body but still runs TearDown.
    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        // The function passed last returns at once, so a delay the client asks for costs the test
        // no time.
        http = std::make_shared<DioHttpClient>(std::chrono::seconds(5), QStringLiteral("Zarvo/test"),
                                               [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; });
        // The casts hand the providers the interface types, while the fixture keeps the concrete
        // recorders. Both share one object, so a test can script answers and read records at any
        // time.
        std::vector<state::Override> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("folders")))),
            httpClientProvider.overrideWithValue(http),
            autoSelectionListsAddressProvider.overrideWithValue(server.url(QStringLiteral("/lists/"))),
            autoSelectionIssueAddressProvider.overrideWithValue(QStringLiteral("https://tracker.example/lists/issues/new")),
            installedAppsSourceProvider.overrideWithValue(std::static_pointer_cast<InstalledAppsSource>(apps)),
            toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)),
            clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard)),
            filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker)),
            dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs)),
        };
        // This virtual call is made from SetUp, when the derived fixture is fully built, so its
        // own version is the one that runs.
        for (auto& extra : extraOverrides()) overrides.push_back(std::move(extra));
        // The container receives the address of the scheduler, which therefore has to live longer.
        container = std::make_unique<state::Container>(std::move(overrides), &scheduler);
        // Both futures are settled here, so that the tests need not wait for folders or texts
        // themselves.
        ASSERT_TRUE(awaitTask(state::future(*container, appDirectoriesProvider)).has_value());
        ASSERT_TRUE(awaitTask(state::future(*container, translationsProvider)).has_value());
        // The empty listener keeps the data source followed for the whole test.
        _keepStore = container->listen(appProxyDataSourceProvider, [](const auto&, const auto&) {});
        // This setting belongs to the process, not to the container. TearDown has to take it back,
        // or a later test would launch into this recorder.
        UriUtils::setPlatform(launcher);
    }
    void TearDown() override {
        UriUtils::setPlatform(nullptr);
        // The subscription is dropped before the container it came from, and the events still
        // queued then run while the fixture's members exist.
        _keepStore = {};
        container.reset();
        drainEvents();
    }
    virtual std::vector<state::Override> extraOverrides() { return {}; }

    std::shared_ptr<AppProxyDataSource> dao() { return container->read(appProxyDataSourceProvider); }
    // Passing no mode gives the member that stands for the per-app proxy being off and has no
    // list.
    std::shared_ptr<PerAppProxy> member(std::optional<AppProxyMode> mode) { return container->notifier(perAppProxyProvider(mode)); }
    template <class P, class V>
    void setPref(const P& preference, V value) {
        container->notifier(preference)->update(value);
    }
    // "mode:package=flags" for every stored row of both lists, sorted.
    QStringList rows() {
        QStringList out;
        auto database = container->read(dbProvider);
        auto read = database->read([](SQLite::Database& conn) { return db::AppProxyEntriesTable::select(conn); });
        // Throwing keeps a failed read from looking like an empty table, which several tests
        // expect.
        if (!read) throw std::runtime_error("the rows cannot be read");
        for (const auto& row : *read)
            out << EnumInfo<AppProxyMode>::name(row.mode) + QLatin1Char(':') + row.pkgName + QLatin1Char('=') + QString::number(row.flags);
        // Sorting goes by the text, so exclude rows come before include rows whatever the order in
        // the table. Expected lists have to be written that way.
        out.sort();
        return out;
    }
    // Stores rows given as "mode:package=flags".
    void seed(const QStringList& given) {
        auto database = container->read(dbProvider);
        auto written = database->write({QStringLiteral("app_proxy_entries")}, [&](SQLite::Database& conn) -> db::DbResult<void> {
            for (const QString& row : given) {
                // "include:org.a=4" is split into the mode include, the package org.a and the
                // flags 4. The mode must be the exact name of an AppProxyMode value, and flags
                // that are not a number are stored as 0.
                const auto mode = enumFromName<AppProxyMode>(row.section(QLatin1Char(':'), 0, 0));
                const QString rest = row.section(QLatin1Char(':'), 1);
                auto inserted = db::AppProxyEntriesTable::insert(
                    conn, db::AppProxyEntriesCompanion::insert(*mode, rest.section(QLatin1Char('='), 0, 0), rest.section(QLatin1Char('='), 1).toLongLong()));
                // The first refused insert ends the loop, and its error comes out of the write
                // below as an exception.
                if (!inserted) return inserted;
            }
            return {};
        });
        if (!written) throw std::runtime_error("the rows cannot be written");
    }
    // Publishes a list text for a file name ("proxy_ru").
    void publish(const std::string& file, const std::string& body, int status = 200) {
        // The path begins with the same /lists/ as the address given to the container, so the file
        // name alone decides which list is answered.
        server.serve("/lists/" + file, SubscriptionServer::Route{status, {}, body, false});
    }
    // Waits for the task and gives its value. A timeout is thrown, because the fatal assertions of
    // googletest cannot be used in a function that returns a value.
    template <class T>
    T run(QCoro::Task<T> task) {
        auto out = awaitTask(std::move(task));
        if (!out) throw std::runtime_error("the operation did not end in time");
        return std::move(*out);
    }
    // A task without a result needs its own form, since there is no value to take out.
    void runVoid(QCoro::Task<> task) {
        if (!awaitDone(std::move(task))) throw std::runtime_error("the operation did not end in time");
    }

    // Members are destroyed in reverse order, so the folders, the server and the scheduler,
    // declared before the container, outlive it even if TearDown did not release it.
    TempHome home;
    SubscriptionServer server;
    std::shared_ptr<PreferencesStore> store;
    std::shared_ptr<DioHttpClient> http;
    state::ManualScheduler scheduler;
    std::shared_ptr<FakeInstalledApps> apps = std::make_shared<FakeInstalledApps>();
    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<RecordingDialogService> dialogs = std::make_shared<RecordingDialogService>();
    std::shared_ptr<RecordingUriPlatform> launcher = std::make_shared<RecordingUriPlatform>();
    std::unique_ptr<state::Container> container;
    LogCapture logs;

private:
    state::Subscription _keepStore;
};

}  // namespace zarvo::test
