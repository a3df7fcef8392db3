/*
 * Fetches the update feed, decides whether its newest release deserves an alert, and acts on the
 * user's answer. The decision rests on three stored texts: the ignored version, the version last
 * alerted and the time of that alert. The last two are written before the alert is shown, the
 * first only after the answer.
 */
#include "features/app_update/notifier/update_alert.h"

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/preferences_entry.h"
#include "core/preferences/shared_preferences_provider.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

namespace zarvo {

namespace {

const log::Logger& alertLogger() {
    static const log::Logger logger(QStringLiteral("UpdateAlert"), log::Category::application);
    return logger;
}

// None is passed as the entry's default. It equals no release, so with an empty store isDue()
// answers true.
std::optional<QString> readText(const std::shared_ptr<PreferencesStore>& store, const char* key) {
    return PreferencesEntry<std::optional<QString>>(store, QString::fromLatin1(key), std::nullopt).read();
}

void writeText(const std::shared_ptr<PreferencesStore>& store, const char* key, const QString& value) {
    PreferencesEntry<std::optional<QString>>(store, QString::fromLatin1(key), std::nullopt).write(value);
}

}  // namespace

bool UpdateAlert::isDue(const std::shared_ptr<PreferencesStore>& store, const QString& release, const QDateTime& now) {
    if (readText(store, ignoredKey) == release) return false;
    // The waiting time belongs to one version: after an alert for "2.6.0", a release "2.7.0" is
    // due at once.
    if (readText(store, alertedVersionKey) != release) return true;
    const auto at = readText(store, alertedAtKey);
    const QDateTime last = at ? QDateTime::fromString(*at, Qt::ISODateWithMs) : QDateTime();
    // An unreadable time, or one in the future after the clock was set back, counts as no alert;
    // otherwise a wrong clock could silence the alert for a long time.
    if (!last.isValid() || last > now) return true;
    // The limit is inclusive: an alert on Monday at 10:00 is due again on Thursday at 10:00, 72
    // hours later.
    return last.addSecs(std::chrono::duration_cast<std::chrono::seconds>(kWait).count()) <= now;
}

// `container` is held by reference across the waits, so it must outlive the task. `show` is taken
// by value and lives in the coroutine.
QCoro::Task<> UpdateAlert::run(state::Container& container, Show show) {
    auto loading = state::future(container, appInfoProvider);
    const AppInfoEntity appInfo = co_await loading;
    const AppAddresses addresses = container.read(appAddressesProvider);
    const auto client = container.read(httpClientProvider);
    // requireValue() expects the preferences to be loaded, so the start of the app must have them
    // ready before this runs.
    const auto store = container.read(sharedPreferencesProvider).requireValue();
    auto fetching = client->get<QByteArray>(addresses.appcast.toString());
    const auto response = co_await fetching;
    if (!response) {
        alertLogger().warning(QStringLiteral("could not read the update feed"), response.error());
        co_return;
    }
    const auto items = Appcast::parse(response->data);
    if (!items) {
        alertLogger().warning(QStringLiteral("could not read the update feed"), items.error());
        co_return;
    }
    const auto release = Appcast::newestUpdate(*items, appInfo.version, Appcast::currentOs());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!release || !isDue(store, release->version, now)) co_return;
    // Recorded before the dialog opens, so quitting the app with the alert still open also starts
    // the 3 days.
    writeText(store, alertedVersionKey, release->version);
    writeText(store, alertedAtKey, now.toString(Qt::ISODateWithMs));
    auto showing = show(appInfo.version, *release);
    const std::optional<Answer> answer = co_await showing;
    if (answer == Answer::ignore) {
        // One version is remembered, so ignoring a later release replaces the earlier one. "Later"
        // and a dismissal store nothing more.
        writeText(store, ignoredKey, release->version);
    } else if (answer == Answer::updateNow) {
        // The address comes from the feed: only a page of the repository's host is opened.
        if (addresses.isTrustedDownloadedLink(release->link)) {
            auto launching = UriUtils::tryLaunch(release->link);
            co_await launching;
        } else {
            alertLogger().warning(QStringLiteral("not opening an update link off the repository's host: [") +
                             UriUtils::redactForLog(release->link) + QLatin1Char(']'));
        }
    }
}

}  // namespace zarvo
