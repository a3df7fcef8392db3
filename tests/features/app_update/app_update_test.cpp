// The update check against a release list served on loopback: the tag parsing, the choice of the
// newest release that is not a pre-release, and the states the check ends in.

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/app_update/data/github_release_parser.h"
#include "features/app_update/notifier/app_update_notifier.h"
#include "support/test_env.h"
#include "../../core/http/loopback_server.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

nlohmann::json release(const std::string& tag, bool prerelease = false) {
    return {{"tag_name", tag},
            {"prerelease", prerelease},
            {"published_at", "2026-11-02T10:20:30Z"},
            {"html_url", "https://github.com/zarvo-app/zarvo/releases/tag/" + tag}};
}

struct TagCase {
    const char* tag;
    const char* version;
    const char* buildNumber;
    Environment flavor;
};

class ReleaseTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReleaseTagTest, SplitsVersionBuildAndFlavour) {
    const TagCase c = GetParam();
    const RemoteVersionEntity parsed = GithubReleaseParser::parse(release(c.tag));
    EXPECT_EQ(parsed.version, QString::fromLatin1(c.version));
    EXPECT_EQ(parsed.buildNumber, QString::fromLatin1(c.buildNumber));
    EXPECT_EQ(parsed.flavor, c.flavor);
    EXPECT_EQ(parsed.releaseTag, QString::fromLatin1(c.tag));
}

INSTANTIATE_TEST_SUITE_P(Tags, ReleaseTagTest,
                         ::testing::Values(TagCase{"v2.5.7", "2.5.7", "", Environment::prod},
                                           TagCase{"2.5.7.dev+123", "2.5.7", "123", Environment::dev},
                                           TagCase{"v2.5.7+45.dev", "2.5.7", "45", Environment::dev},
                                           TagCase{"v2.6.0-beta.1", "2.6.0", "", Environment::prod},
                                           TagCase{"v2.6.0-beta+7", "2.6.0", "", Environment::prod},
                                           TagCase{"v3.0.0.prod+9", "3.0.0", "9", Environment::prod}));

TEST(GithubReleaseParserTest, ReadsTheOtherFieldsAndRefusesWrongTypes) {
    const RemoteVersionEntity parsed = GithubReleaseParser::parse(release("v2.5.7.dev", true));
    EXPECT_TRUE(parsed.preRelease);
    EXPECT_EQ(parsed.url, QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v2.5.7.dev"));
    EXPECT_EQ(parsed.publishedAt, QDateTime(QDate(2026, 11, 2), QTime(10, 20, 30), QTimeZone::utc()));
    EXPECT_EQ(parsed.presentVersion(), QStringLiteral("2.5.7 dev"));
    nlohmann::json wrong = release("v1.0.0");
    wrong["prerelease"] = "no";
    EXPECT_THROW(GithubReleaseParser::parse(wrong), std::runtime_error);
    wrong = release("v1.0.0");
    wrong["published_at"] = "yesterday";
    EXPECT_THROW(GithubReleaseParser::parse(wrong), std::runtime_error);
    EXPECT_THROW(GithubReleaseParser::parse(nlohmann::json::array()), std::runtime_error);
}

// ---- the check ------------------------------------------------------------------------------------

class AppUpdateCheckTest : public ::testing::Test {
protected:
    // Serves `status` with `body` as the release list; the running app is `running` of `kind`.
    void serve(int status, std::string body) {
        server.server().Get("/repos/zarvo-app/zarvo/releases", [this, status, body](const httplib::Request& request,
                                                                                       httplib::Response& response) {
            server.record(request);
            response.status = status;
            response.set_content(body, "application/json");
        });
        server.start();
    }

    AppUpdateState check(const QString& running = QStringLiteral("2.5.7"), Release kind = Release::general,
                         std::optional<QString> ignored = std::nullopt) {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        if (ignored) (void)store->set(QString::fromLatin1(AppUpdateNotifier::ignoredReleaseKey), *ignored);
        AppInfoEntity info;
        info.name = QStringLiteral("Zarvo");
        info.version = running;
        info.buildNumber = QStringLiteral("1");
        info.release = kind;
        AppAddresses addresses = AppAddresses::build();
        addresses.releaseApi = server.url(QString());
        const auto client = std::make_shared<DioHttpClient>(
            std::chrono::seconds(5), QStringLiteral("test"),
            [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; });
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            sharedPreferencesProvider.overrideWithValue(store), appInfoProvider.overrideWithValue(info),
            appAddressesProvider.overrideWithValue(addresses), httpClientProvider.overrideWithValue(client)});
        EXPECT_EQ(container->read(appUpdateNotifierProvider), AppUpdateState(app_update::Initial{}));
        std::optional<AppUpdateState> result;
        states.clear();
        subscription = container->listen(appUpdateNotifierProvider,
                                         [this](const auto&, const AppUpdateState& next) { states.push_back(next); });
        const auto run = [](std::shared_ptr<AppUpdateNotifier> n, std::optional<AppUpdateState>& out) -> QCoro::Task<> {
            auto checking = n->check();
            out = co_await checking;
        };
        auto task = run(container->notifier(appUpdateNotifierProvider), result);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(container->read(appUpdateNotifierProvider), result.value_or(app_update::Initial{}));
        return result.value_or(app_update::Initial{});
    }

    static std::string list(std::initializer_list<nlohmann::json> releases) { return nlohmann::json(releases).dump(); }

    TempHome home;
    LoopbackServer server;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
    state::Subscription subscription;
    std::vector<AppUpdateState> states;
};

TEST_F(AppUpdateCheckTest, AnotherReleaseKindIsDisabledWithoutARequest) {
    serve(200, list({release("v9.0.0")}));
    EXPECT_EQ(check(QStringLiteral("2.5.7"), Release::googlePlay), AppUpdateState(app_update::Disabled{}));
    EXPECT_EQ(server.count(), 0u);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), AppUpdateState(app_update::Checking{}));
}

TEST_F(AppUpdateCheckTest, TakesTheFirstReleaseThatIsNotAPreRelease) {
    serve(200, list({release("v2.6.0-beta.1", true), release("v2.5.8"), release("v2.5.9")}));
    const AppUpdateState state = check();
    ASSERT_TRUE(std::holds_alternative<app_update::Available>(state)) << toString(state).toStdString();
    EXPECT_EQ(std::get<app_update::Available>(state).versionInfo.version, QStringLiteral("2.5.8"));
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(AppUpdateCheckTest, EqualIsNotAvailableAndNewerEqualToTheIgnoredIsIgnored) {
    serve(200, list({release("v2.5.7")}));
    EXPECT_EQ(check(), AppUpdateState(app_update::NotAvailable{}));
    EXPECT_EQ(check(QStringLiteral("2.6.0")), AppUpdateState(app_update::NotAvailable{}));
    const AppUpdateState ignored = check(QStringLiteral("2.5.6"), Release::general, QStringLiteral("2.5.7"));
    ASSERT_TRUE(std::holds_alternative<app_update::Ignored>(ignored)) << toString(ignored).toStdString();
    const AppUpdateState other = check(QStringLiteral("2.5.6"), Release::general, QStringLiteral("2.5.6"));
    EXPECT_TRUE(std::holds_alternative<app_update::Available>(other)) << toString(other).toStdString();
}

struct FailureCase {
    const char* name;
    int status;
    const char* body;
};

class AppUpdateFailureTest : public AppUpdateCheckTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AppUpdateFailureTest, EndsInAnError) {
    serve(GetParam().status, GetParam().body);
    const AppUpdateState state = check();
    ASSERT_TRUE(std::holds_alternative<app_update::Error>(state)) << toString(state).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AppUpdateFailureTest,
    ::testing::Values(FailureCase{"server_error", 500, "[]"}, FailureCase{"not_found", 404, "{}"},
                      FailureCase{"empty_body", 200, ""}, FailureCase{"not_a_list", 200, "{\"message\":\"rate limited\"}"},
                      FailureCase{"only_pre_releases", 200,
                                  R"([{"tag_name":"v3.0.0-rc.1","prerelease":true,"published_at":"2026-11-02T10:20:30Z","html_url":"https://github.com/x"}])"},
                      FailureCase{"unparseable_version", 200,
                                  R"([{"tag_name":"next","prerelease":false,"published_at":"2026-11-02T10:20:30Z","html_url":"https://github.com/x"}])"},
                      FailureCase{"wrong_field_type", 200,
                                  R"([{"tag_name":7,"prerelease":false,"published_at":"2026-11-02T10:20:30Z","html_url":"https://github.com/x"}])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppUpdateCheckTest, ARefusedListIsAnErrorWithoutCause) {
    server.start();
    const AppUpdateState state = check();  // nothing is served at the path: 404
    ASSERT_TRUE(std::holds_alternative<app_update::Error>(state));
    EXPECT_FALSE(std::get<app_update::Error>(state).failure.unexpectedError().has_value());
}

}  // namespace
}  // namespace zarvo::test
