/*
 * Runs the core service inside a state container whose providers are overridden with test values,
 * and records what it publishes. SetUp goes in order: port and preferences, the container, then
 * the service and its status subscription; TearDown closes the subscriptions and releases the rest
 * in reverse. Tests then set up the core, script its answers through control commands and wait on
 * the recorded statuses.
 */
#include "tavrikcore/service/service_fixture.h"

#include <QFile>

namespace zarvo::test {


int RecordedLog::count(const QString& message, std::optional<QString> error, const QString& logger) const {
    int n = 0;
    for (const auto& r : _capture.records())
        n += r.loggerName == logger && r.message == message && (!error || (r.error && r.error->toString() == *error));
    return n;
}

std::vector<log::LogRecord> RecordedLog::startingWith(const QString& prefix, const QString& logger) const {
    std::vector<log::LogRecord> found;
    for (const auto& r : _capture.records())
        if (r.loggerName == logger && r.message.startsWith(prefix)) found.push_back(r);
    return found;
}

void CoreServiceTest::SetUp() {
    port = freeLoopbackPort();
    auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    // A fatal failure here skips the test body but TearDown still runs, so it may meet pointers
    // that were never set.
    ASSERT_TRUE(opened.has_value());
    store = *opened;

    TavrikCoreService::Options options;
    options.coreInterface.port = port;
    options.coreInterface.libraryPath = coreLibraryPath();
    options.selectOutboundTimeout = std::chrono::milliseconds(300);
    container = std::make_unique<state::Container>(
        std::vector<state::Override>{
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("app")))),
            sharedPreferencesProvider.overrideWithValue(store),
            environmentProvider.overrideWithValue(Environment::prod),
            tavrikCoreServiceOptionsProvider.overrideWithValue(options),
            foreignVpnGuardProvider.overrideWithValue(guard),
        },
        &scheduler);
    ASSERT_TRUE(await(state::future(*container, appDirectoriesProvider)).has_value());
    // Every core log line reaches the service.
    ASSERT_TRUE(container->notifier(singbox::ConfigOptions::logLevel)->update(LogLevel::trace));

    _signalSubscription =
        container->listen(coreRestartSignalProvider, [this](const std::optional<int>&, int value) { restartSignals.push_back(value); });
    service = container->read(tavrikCoreServiceProvider);
    _statusSubscription = service->listenStatus([this](const CoreStatus& status) { statuses.push_back(status); });
}

void CoreServiceTest::TearDown() {
    // The callbacks write into this fixture's vectors, so they are cut off first; the service is
    // released before the container it was read from.
    _statusSubscription.close();
    _signalSubscription.close();
    service.reset();
    container.reset();
}

// Skipping the wait would let the core's first report land among the statuses a test has just
// cleared.
bool CoreServiceTest::setUpCore() {
    const auto outcome = await(service->setup());
    if (!outcome || !outcome->has_value()) return false;
    // The fresh core reports its state when the status listener connects: let that pass first.
    return waitUntil([&] { return statuses.size() >= 2 && statuses.back() == CoreStatus::stopped(std::nullopt, QString()); });
}

// Answers forced for one method queue up, and each serves one call. One that is not used stays for
// the next caller.
void CoreServiceTest::failNext(const char* method, int code, const std::string& message) const {
    ASSERT_FALSE(control({{"cmd", "force"}, {"method", method}, {"code", code}, {"message", message}}).contains("error"));
}

void CoreServiceTest::replyNext(const char* method, const nlohmann::json& reply) const {
    ASSERT_FALSE(control({{"cmd", "force"}, {"method", method}, {"reply", reply}}).contains("error"));
}

QString CoreServiceTest::writeConfig() {
    const QString config = home.file(QStringLiteral("profile.json"));
    const auto written =
        await(service->validateConfigByPath(config, QStringLiteral(ZARVO_TEST_FIXTURES "/core/config.json")));
    // ASSERT needs a void function, so a failure is only recorded and the path is returned anyway.
    EXPECT_TRUE(written && written->has_value());
    return config;
}

void CoreServiceTest::waitForStatus(const CoreStatus& status) {
    EXPECT_TRUE(waitUntil([&] { return !statuses.empty() && statuses.back() == status; }))
        << "last status: " << (statuses.empty() ? std::string("none") : statuses.back().toString().toStdString());
}

bool CoreServiceTest::waitForLogListener() {
    // Lines still on their way arrive before anything pushed later: the stream keeps the order.
    return waitUntil([&] {
        // Several of these lines can reach the buffer, so count its entries by message, not by
        // size.
        control({{"cmd", "pushLog"}, {"level", "INFO"}, {"message", "ready"}});
        return !service->logBuffer()->empty();
    });
}

}  // namespace zarvo::test
