/*
 * Fetches the release list and picks the first entry that is not a pre-release. The coroutine does
 * the waiting and turns bad answers into failure values, while the parsing is a static function
 * that reports by throwing and can run without a network. The provider at the end joins both to
 * the app's client and address.
 */
#include "features/app_update/data/app_update_repository.h"

#include "core/app_info/app_addresses.h"
#include "core/http_client/http_client_provider.h"
#include "features/app_update/data/github_release_parser.h"
#include "utils/json_depth.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace zarvo {

AppUpdateRepositoryImpl::AppUpdateRepositoryImpl(std::shared_ptr<DioHttpClient> httpClient, QUrl releaseList)
    : _httpClient(std::move(httpClient)), _releaseList(std::move(releaseList)) {}

QCoro::Task<std::expected<RemoteVersionEntity, AppUpdateFailure>> AppUpdateRepositoryImpl::getLatestVersion() {
    // The local copy keeps the client alive during the request, even if the repository is
    // released.
    const auto client = _httpClient;
    auto fetching = client->get<QByteArray>(_releaseList.toString());
    const auto response = co_await fetching;
    if (!response) {
        // A status code means the server answered, so no error object is attached; without one,
        // the transport error is passed on.
        if (response.error().statusCode()) {
            logger().warning(QStringLiteral("failed to fetch latest version info"));
            co_return std::unexpected(AppUpdateFailure::unexpected());
        }
        co_return std::unexpected(AppUpdateFailure::unexpected(ErrorObject(response.error())));
    }
    // A body of only whitespace counts as empty; parsed, it would throw and yield a failure with
    // an error instead.
    if (response->statusCode != 200 || response->data.trimmed().isEmpty()) {
        logger().warning(QStringLiteral("failed to fetch latest version info"));
        co_return std::unexpected(AppUpdateFailure::unexpected());
    }
    try {
        co_return latestRelease(response->data);
    } catch (...) {
        co_return std::unexpected(AppUpdateFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

RemoteVersionEntity AppUpdateRepositoryImpl::latestRelease(const QByteArray& body) {
    const std::string_view text(body.constData(), std::size_t(body.size()));
    // Checked on the raw text, before any tree is built from it.
    if (jsonNestsDeeperThan(text)) throw std::runtime_error("the release list " + jsonTooDeepText());
    const nlohmann::json releases = nlohmann::json::parse(text);
    // Iterating a JSON object would visit its values, so an error object must be turned away here.
    if (!releases.is_array()) throw std::runtime_error("the release list is not a list");
    // Order decides, versions are not compared: for pre-release 2.1, then 2.0, then 1.9, the
    // result is 2.0. An unreadable entry ahead of the one wanted fails the whole call.
    for (const nlohmann::json& release : releases) {
        RemoteVersionEntity parsed = GithubReleaseParser::parse(release);
        if (!parsed.preRelease) return parsed;
    }
    // Also reached for an empty list.
    throw std::runtime_error("no release that is not a pre-release");
}

const state::Provider<std::shared_ptr<AppUpdateRepository>> appUpdateRepositoryProvider(
    QStringLiteral("appUpdateRepositoryProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        return std::shared_ptr<AppUpdateRepository>(std::make_shared<AppUpdateRepositoryImpl>(
            ref.watch(httpClientProvider), ref.watch(appAddressesProvider).releaseList()));
    });

}  // namespace zarvo
