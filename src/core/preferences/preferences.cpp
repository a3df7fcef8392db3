/*
 * Defines the application's own settings as kept-alive providers, each made from a store key, a
 * default and, for types the store cannot hold directly, a pair of conversions. When first used, a
 * provider builds a notifier that reads its key from the loaded store and falls back to the
 * default. An update runs through the same conversion to the store, and the state follows only
 * when the write succeeds.
 */
#include "core/preferences/preferences.h"

namespace zarvo {

namespace {
template <class T, class P = T>
using Pref = PreferencesNotifier<T, P>;
}  // namespace

const PreferenceProvider<bool> Preferences::introCompleted = Pref<bool>::create(QStringLiteral("intro_completed"), false);
const PreferenceProvider<bool> Preferences::silentStart = Pref<bool>::create(QStringLiteral("silent_start"), false);
const PreferenceProvider<bool> Preferences::disableMemoryLimit =
    Pref<bool>::create(QStringLiteral("disable_memory_limit"), true);
const PreferenceProvider<bool> Preferences::startedByUser = Pref<bool>::create(QStringLiteral("started_by_user"), false);

// A stored name that matches no value reads as off; the stored text stays until the next write or
// reset.
const PreferenceProvider<PerAppProxyMode, QString> Preferences::perAppProxyMode =
    Pref<PerAppProxyMode, QString>::create(QStringLiteral("per_app_proxy_mode"), PerAppProxyMode::off,
                                           storedByName<PerAppProxyMode>());

// None has a stored form here, so update can go back to it.
const PreferenceProvider<std::optional<Region>, QString> Preferences::autoAppsSelectionRegion =
    Pref<std::optional<Region>, QString>::create(QStringLiteral("auto_apps_selection_region"), std::nullopt,
                                                 storedAsOptionalRegion());

// None has no stored form here, so update with none returns false and changes nothing; reset is
// the way back to none.
const PreferenceProvider<std::optional<QDateTime>, std::optional<QString>> Preferences::autoAppsSelectionLastUpdate =
    Pref<std::optional<QDateTime>, std::optional<QString>>::create(QStringLiteral("auto_apps_selection_last_update"),
                                                                   std::nullopt, storedAsOptionalDateTime());

// 1.0 is one day, 0.5 would be twelve hours. There is no validator, so the range is up to the code
// that writes it.
const PreferenceProvider<double> Preferences::autoAppsSelectionUpdateInterval =
    Pref<double>::create(QStringLiteral("auto_apps_selection_update_interval"), 1.0);

const PreferenceProvider<ActionsAtClosing, QString> Preferences::actionAtClose =
    Pref<ActionsAtClosing, QString>::create(QStringLiteral("action_at_close"), ActionsAtClosing::ask,
                                            storedByName<ActionsAtClosing>());

const PreferenceProvider<bool> Preferences::windowMaximized = Pref<bool>::create(QStringLiteral("window_maximized"), false);

const PreferenceProvider<std::optional<QPointF>, std::optional<QString>> Preferences::windowPosition =
    Pref<std::optional<QPointF>, std::optional<QString>>::create(QStringLiteral("window_position"), std::nullopt,
                                                                 storedAsOptionalPosition());

const PreferenceProvider<QSizeF, QString> Preferences::windowSize =
    Pref<QSizeF, QString>::create(QStringLiteral("window_size"), QSizeF(868.0, 668.0), storedAsSize());

// This key and the two consent keys use hyphens, the others underscores. The text must match the
// saved file exactly, or the saved value is no longer found and the default is read.
const PreferenceProvider<bool> Preferences::showRouteGeneralOptions =
    Pref<bool>::create(QStringLiteral("show-route-general-options"), true);
const PreferenceProvider<bool> Preferences::psiphonConsentGiven =
    Pref<bool>::create(QStringLiteral("psiphon-consent-given"), false);
const PreferenceProvider<bool> Preferences::warpConsentGiven = Pref<bool>::create(QStringLiteral("warp-consent-given"), false);
const PreferenceProvider<bool> Preferences::autoCheckIp = Pref<bool>::create(QStringLiteral("auto_check_ip"), true);

}  // namespace zarvo
