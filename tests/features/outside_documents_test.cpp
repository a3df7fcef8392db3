// Every reader of a document from outside refuses one nested far beyond the bound, with a failure
// that says so: no stack overflow, no memory in proportion to the depth, nothing changed.

#include "core/http_client/dio_http_client.h"
#include "core/http_client/http_body_decoder.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/scheduler.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/data/appcast.h"
#include "features/profile/details/profile_config_text.h"
#include "features/route_rules/data/rule_exchange.h"
#include "features/settings/data/config_option_import.h"
#include "features/settings/data/config_options.h"
#include "features/tolvane/update/zarvo_update.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

#include "features/profile/subscription_server.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarvo {
namespace {

// Feeds input 100,000 levels deep to eight readers and expects the same refusal text from each.
// Most get one shared JSON document, directly, in base64 or from a loopback server, and the update
// feed gets XML nested as deep. Every reader is wrapped in a function that returns its failure as
// text, or an empty text on success, so one loop can check them all. The last test covers the
// other side, a nested document that has to be accepted.
constexpr int kDepth = 100000;

// An object whose one value nests `depth` lists deep.
std::string deepJson(int depth = kDepth) {
    // Depth 2 gives {"a":[[]]}. The object is a level of its own, so the nesting is depth + 1.
    return "{\"a\":" + std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']') + "}";
}

// For readers that report by throwing. A run without an exception gives an empty text, which
// cannot contain the expected phrase, so accepting the document fails the check.
QString failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The counterpart for readers that return std::expected, with the same rule: success becomes an
// empty text.
template <class T>
QString errorOf(const std::expected<T, QString>& result) {
    return result ? QString() : result.error();
}

TEST(OutsideDocumentsTest, EveryReaderRefusesADocumentNestedFarBeyondTheBound) {
    const std::string deep = deepJson();
    const QString deepText = QString::fromStdString(deep);

    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    state::ManualScheduler scheduler;
    // The override makes the import write to the temporary store, which the end of the first test
    // inspects for changes.
    state::Container container({sharedPreferencesProvider.overrideWithValue(store)}, &scheduler);

    test::LoopbackServer server;
    // The handler refers to the text instead of copying it, so the text has to be declared before
    // the server to outlive it.
    server.server().Get("/releases", [&deep](const httplib::Request&, httplib::Response& response) {
        response.set_content(deep, "application/json");
    });
    server.start();
    auto releases = [&] {
        AppUpdateRepositoryImpl repository(std::make_shared<DioHttpClient>(std::chrono::seconds(10), QStringLiteral("test")),
                                           QUrl(server.url(QStringLiteral("/releases"))));
        const auto answer = test::awaitTask(repository.getLatestVersion());
        // A request that did not end and one that succeeded both give a text without the expected
        // phrase, so either of them fails the check below.
        if (!answer || *answer) return QStringLiteral("no failure");
        const auto error = answer->error().unexpectedError();
        return error ? error->toString() : QStringLiteral("no error");
    };

    QString deepFeed;
    // The tags are never closed, so the reader has to stop because of the depth before it can
    // reach the end of the input.
    for (int i = 0; i < kDepth; ++i) deepFeed += QStringLiteral("<a>");
    const std::vector<std::pair<const char*, std::function<QString()>>> readers{
        {"options import", [&] { return errorOf(importOptionDocument(container, deepText, log::Logger(QStringLiteral("test")))); }},
        {"release list", releases},
        {"edition release answer",
         [&] { return failureOf([&] { parseZarvoRelease(QByteArray::fromStdString(deep), QStringLiteral("1.0.0"), {}); }); }},
        {"update feed", [&] { return errorOf(Appcast::parse(QByteArray("<rss>") + deepFeed.toUtf8())); }},
        {"rules link", [&] { return errorOf(rule_exchange::rulesFromPayload(QString::fromLatin1(QByteArray::fromStdString(deep).toBase64()))); }},
        {"HTTP answer", [&] { return errorOf(HttpBodyDecoder<nlohmann::json>::decode(QByteArray::fromStdString(deep))); }},
        {"core configuration", [&] { return errorOf(reduceProfileConfig(deepText)); }},
        {"core route rule", [&] { return errorOf(route_rule_codec::routeRuleFromJson(deep)); }},
    };
    for (const auto& [name, read] : readers) {
        const QString failure = read();
        // A failure text may quote its input, so only its first 200 characters are printed.
        EXPECT_TRUE(failure.contains(QStringLiteral("nests deeper than 64 levels")))
            << name << ": " << failure.left(200).toStdString();
    }
    // The refused import changed nothing.
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST(OutsideDocumentsTest, AnImportAtTheBoundIsStillRead) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    state::ManualScheduler scheduler;
    state::Container container({sharedPreferencesProvider.overrideWithValue(store)}, &scheduler);
    // The object and the 62 lists inside it make 63 nested containers, within the 64 levels named
    // by the refusal.
    const QString text = QStringLiteral("{\"mixed-port\": 2081, \"x\": ") + QString(62, u'[') + QString(62, u']') + u'}';
    const auto report = importOptionDocument(container, text, log::Logger(QStringLiteral("test")));
    ASSERT_TRUE(report) << report.error().toStdString();
    // Only the port is counted; the deeply nested "x" neither counts as an option nor makes the
    // import fail.
    EXPECT_EQ(report->imported, 1);
    EXPECT_EQ(container.read(settings::ConfigOptions::mixedPort), 2081);
}

}  // namespace
}  // namespace zarvo
