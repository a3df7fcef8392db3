/*
 * Builds a whole proxies stack for each test: preferences in a temporary home, the core on a free
 * loopback port, and a container whose overrides tie them together. SetUp opens the preferences,
 * makes the container, resolves the folders and then sets the core up; startCore relies on all of
 * that. Calls through repository() and core() pass through the container, while control() speaks
 * to the core's port directly. The running flag is apart from both: setRunning changes what the
 * notifiers see without starting or stopping the core.
 */
#pragma once

// The proxies area over the stand-in core: a core service on the test's own port and folders, set
// up and started with a configuration of the test's choosing, the connection's running flag under
// the test's control, recorded haptic taps, and a clock that moves only when told.

#include "core/directories/app_directories.h"
#include "core/model/environment.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/profile_test_env.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/proxy_haptics.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "tavrikcore/tavrik_core_service_provider.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

class RecordingProxyHaptics final : public ProxyHaptics {
public:
    // A QCoro::Task starts running when it is called, so the count has already gone up when the
    // call returns, even if the caller does not await it.
    QCoro::Task<> lightImpact() override {
        ++light;
        co_return;
    }
    QCoro::Task<> mediumImpact() override {
        ++medium;
        co_return;
    }
    int light = 0;
    int medium = 0;
};

// Stands in for the connection state machine: connected or not, as the test says.
class RunningFlag final : public state::Notifier<bool> {
public:
    // Starts as not running, whatever the core itself is doing.
    bool build(state::Ref&) override { return false; }
};
// Kept alive so that a value given by setRunning before anyone listens is not dropped and built
// again as false.
inline const state::NotifierProvider<RunningFlag> testRunningFlagProvider(QStringLiteral("testRunningFlagProvider"),
                                                                          state::Lifetime::keepAlive);

// A profile with two proxies on loopback ports of the test's choosing.
inline nlohmann::json twoProxies(quint16 firstPort, quint16 secondPort) {
    // nlohmann::json makes a braced list an object when each element is a pair led by a string,
    // and an array otherwise. The depth of the braces therefore decides the shape: "outbounds" is
    // an array of three objects.
    return nlohmann::json{{"outbounds",
                           {{{"type", "vless"}, {"tag", "Frankfurt"}, {"server", "127.0.0.1"}, {"server_port", firstPort},
                             {"uuid", "4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e"}},
                            {{"type", "shadowsocks"}, {"tag", "Paris"}, {"server", "127.0.0.1"}, {"server_port", secondPort},
                             {"method", "chacha20-ietf-poly1305"}, {"password", "s3cret"}},
                            {{"type", "direct"}, {"tag", "direct"}}}}};
}

class ProxyStackTest : public ::testing::Test {
protected:
    // The manual clock starts at the present time in milliseconds and not at zero.
    ProxyStackTest() : scheduler(QDateTime::currentMSecsSinceEpoch()) {}

    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        // Kept in a member because control() sends its commands to this same port without going
        // through the container.
        port = freeLoopbackPort();
        TavrikCoreService::Options options;
        options.coreInterface.port = port;
        options.coreInterface.libraryPath = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so");
        // Short, so that a test in which the core never answers a selection ends quickly.
        options.selectOutboundTimeout = std::chrono::milliseconds(300);
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{
                sharedPreferencesProvider.overrideWithValue(*opened),
                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                environmentProvider.overrideWithValue(Environment::dev),
                tavrikCoreServiceOptionsProvider.overrideWithValue(options),
                proxyHapticsProvider.overrideWithValue(std::static_pointer_cast<ProxyHaptics>(haptics)),
                serviceRunningProvider.overrideWith([](state::Ref& ref) { return ref.watch(testRunningFlagProvider); }),
            },
            &scheduler);
        // Resolved before the core service is first read, so a failure of the folders stops here
        // with its own assertion.
        ASSERT_TRUE(awaitTask(state::future(*container, appDirectoriesProvider)).has_value());
        const auto setUp = awaitTask(core()->init());
        // The outer value says that the task ended in time, the inner one that the setup
        // succeeded; just the inner one has an error detail to print.
        ASSERT_TRUE(setUp.has_value());
        ASSERT_TRUE(setUp->has_value()) << setUp->error().detail.toStdString();
    }

    void TearDown() override {
        // The container goes first, then the events are drained, so work posted while it shuts
        // down runs while home and scheduler still exist.
        container.reset();
        drainEvents();
    }

    std::shared_ptr<TavrikCoreService> core() { return container->read(tavrikCoreServiceProvider); }
    std::shared_ptr<ProxyRepository> repository() { return container->read(proxyRepositoryProvider); }
    nlohmann::json control(const nlohmann::json& command) const { return coreControl(port, command); }
    void setRunning(bool running) { container->notifier(testRunningFlagProvider)->setState(running); }

    // Starts the core with this configuration; true when it started.
    bool startCore(const nlohmann::json& config) {
        // Each start overwrites the same file, so a test can start again with another
        // configuration.
        const QString path = home.file(QStringLiteral("profile.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write(QByteArray::fromStdString(config.dump()));
        // Closed before the start, so the bytes have been flushed when the core opens the path.
        file.close();
        const auto started = awaitTask(core()->start(path, QStringLiteral("Profile"), false));
        return started && started->has_value();
    }

    // Throws on a timeout because GoogleTest's ASSERT macros need a void function; the exception
    // is reported as a failure of the running test.
    template <class T>
    T run(QCoro::Task<T> task) {
        auto out = awaitTask(std::move(task));
        if (!out) throw std::runtime_error("the operation did not end in time");
        return std::move(*out);
    }

    TempHome home;
    quint16 port = 0;
    state::ManualScheduler scheduler;
    std::shared_ptr<RecordingProxyHaptics> haptics = std::make_shared<RecordingProxyHaptics>();
    // Declared last so that it is destroyed first: it holds a plain pointer to scheduler, which
    // has to outlive it.
    std::unique_ptr<state::Container> container;
};

}  // namespace zarvo::test
