/*
 * Runs the update check as a coroutine and publishes each step as the notifier's state. It waits
 * for the app's details, asks the repository for the latest release, compares the two versions and
 * looks up the ignored one. After each wait it first makes sure that the notifier is still
 * mounted, since no state may be set once its holder is gone. Failures become an error state and a
 * log line.
 */
#include "features/app_update/notifier/app_update_notifier.h"

#include "core/app_info/app_info.h"
#include "core/preferences/preferences_entry.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/model/semantic_version.h"

#include <stdexcept>

namespace zarvo {

namespace {

// Gives none while the preferences are not loaded, instead of waiting for them; a newer release is
// then reported as available. UpdateAlert stores its ignored version under a different key, so
// ignoring a release in that alert has no effect here.
std::optional<QString> ignoredReleaseVersion(state::Container& container) {
    const auto store = container.read(sharedPreferencesProvider);
    if (!store.hasValue()) return std::nullopt;
    const PreferencesEntry<std::optional<QString>> entry(store.requireValue(),
                                                         QString::fromLatin1(AppUpdateNotifier::ignoredReleaseKey),
                                                         std::nullopt);
    return entry.read();
}

}  // namespace

AppUpdateState AppUpdateNotifier::build(state::Ref&) { return app_update::Initial{}; }

QCoro::Task<AppUpdateState> AppUpdateNotifier::check() {
    logger().debug(QStringLiteral("checking for update"));
    setState(app_update::Checking{});
    state::Container& container = ref().container();
    auto loading = state::future(container, appInfoProvider);
    const AppInfoEntity appInfo = co_await loading;
    // The returned value only satisfies the return type; no state is set any more.
    if (!mounted()) co_return app_update::Checking{};
    // This comes before the repository is read, so other release kinds cause no request.
    if (appInfo.release != Release::general) {
        logger().debug(QStringLiteral("custom update checkers are not allowed for [") + releaseName(appInfo.release) +
                       QStringLiteral("] release"));
        setState(app_update::Disabled{});
        co_return app_update::Disabled{};
    }
    const auto repository = container.read(appUpdateRepositoryProvider);
    auto fetching = repository->getLatestVersion();
    const auto latest = co_await fetching;
    // The holder may have been released while the request was under way.
    if (!mounted()) co_return app_update::Checking{};
    // The default stands when neither branch below replaces it, which covers a running version
    // equal to the remote one and one newer than it.
    AppUpdateState next = app_update::NotAvailable{};
    if (!latest) {
        logger().warning(QStringLiteral("failed to get latest version"), latest.error());
        next = app_update::Error{latest.error()};
    } else {
        const auto remote = SemanticVersion::parse(latest->version);
        const auto running = SemanticVersion::parse(appInfo.version);
        if (!remote || !running) {
            // Names only the first unreadable version: when both are bad, the remote one is
            // reported.
            const QString bad = !remote ? latest->version : appInfo.version;
            const QString message = QStringLiteral("not a semantic version: [") + bad + QLatin1Char(']');
            logger().warning(QStringLiteral("error parsing versions"), message);
            next = app_update::Error{AppUpdateFailure::unexpected(ErrorObject(message))};
        } else if (remote->isNewerThan(*running)) {
            // An absent ignored version is unequal to any text. The match is on the exact text, so
            // ignoring "2.5.7" does not silence "2.5.8".
            if (ignoredReleaseVersion(container) == latest->version) {
                logger().debug(QStringLiteral("ignored release [") + latest->version + QLatin1Char(']'));
                next = app_update::Ignored{*latest};
            } else {
                logger().debug(QStringLiteral("new version available: ") + latest->toString());
                next = app_update::Available{*latest};
            }
        } else {
            logger().info(QStringLiteral("already using latest version[") + appInfo.version + QStringLiteral("], remote: [") +
                          latest->version + QLatin1Char(']'));
        }
    }
    // The single place where the outcome of a comparison or a failed request is published, so the
    // state and the returned value agree.
    setState(next);
    co_return next;
}

// The provider keeps the notifier alive, so the last result outlasts the widgets that watch it.
const state::NotifierProvider<AppUpdateNotifier> appUpdateNotifierProvider(QStringLiteral("appUpdateNotifierProvider"),
                                                                           state::Lifetime::keepAlive);

}  // namespace zarvo
