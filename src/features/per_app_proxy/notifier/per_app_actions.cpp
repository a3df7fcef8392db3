/*
 * Runs per-app operations in the background and brings their failures to the user. An action is
 * wrapped in `reported`, optionally inside the loading notifier, and detached, so the caller
 * returns without waiting. The refresh of the automatic list uses this path when it is due.
 * Changing the mode is a task for the caller to run, and listing applications is detached with its
 * failures swallowed.
 */
#include "features/per_app_proxy/notifier/per_app_actions.h"

#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "core/model/error_object.h"
#include "core/notification/notice_services.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/pkg_flag.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"

namespace zarvo {

namespace {

// The task is taken by value, so the coroutine owns it while it runs detached. The container is a
// plain pointer and has to outlive the work.
QCoro::Task<> reported(state::Container* container, QCoro::Task<> work) {
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    log::Logger(QStringLiteral("PerAppProxy")).warning(QStringLiteral("per-app operation failed"), failure);
    const auto texts = container->read(translationsProvider);
    // A failure may come before the translations have loaded; the lookup then receives null and
    // the notice is still requested.
    const auto* t = texts.valueOrNull();
    const ErrorObject error = ErrorObject::fromException(failure);
    container->read(toastServiceProvider)->showErrorToast(ErrorPresenter::presentShortError(error, textLookup(t ? *t : nullptr)));
}

// Drops the bool so that both overloads share one path. A result of false is not a failure; only
// an exception gets reported.
QCoro::Task<> discardResult(QCoro::Task<bool> work) { co_await work; }

QCoro::Task<> listApps(QPointer<QObject> receiver, std::shared_ptr<InstalledAppsSource> source, bool includeSystem,
                       std::function<void(bool, std::vector<AppPackageInfo>)> done) {
    std::vector<AppPackageInfo> apps;
    try {
        auto listing = source->installedApps(includeSystem);
        apps = co_await listing;
    } catch (...) {
        co_return;  // the list stays loading, as the selections' own listing reports the failure
    }
    // The receiver may be destroyed during the listing. `QPointer` is null then, and `done` is not
    // called.
    if (receiver) done(includeSystem, std::move(apps));
}

}  // namespace

void runPerAppAction(state::Container& container, QCoro::Task<> work, bool showProgress) {
    if (showProgress) {
        auto loading = container.notifier(appProxyLoadingProvider);
        startDetached(reported(&container, loading->doAsync(std::move(work))));
    } else {
        startDetached(reported(&container, std::move(work)));
    }
}

void runPerAppAction(state::Container& container, QCoro::Task<bool> work, bool showProgress) {
    runPerAppAction(container, discardResult(std::move(work)), showProgress);
}

void refreshAutoSelectionWhenDue(state::Container& container, std::optional<AppProxyMode> mode) {
    const auto listMode = mode ? mode : listModeOf(container.read(Preferences::perAppProxyMode));
    if (!listMode) return;
    // The due check uses the selection region, the last update, the interval and the current time;
    // when it says no, no task is created.
    if (!autoSelectionDue(container.read(Preferences::autoAppsSelectionRegion), container.read(Preferences::autoAppsSelectionLastUpdate),
                          container.read(Preferences::autoAppsSelectionUpdateInterval), QDateTime::currentDateTime()))
        return;
    runPerAppAction(container, applyAutoSelectionFor(&container, *listMode));
}

QCoro::Task<> changePerAppMode(state::Container& container, std::optional<AppProxyMode> current, PerAppProxyMode chosen,
                               std::function<void()> close) {
    // Without a current list or a selection region there is nothing to clear, and the choice is
    // stored straight away.
    if (current && container.read(Preferences::autoAppsSelectionRegion)) {
        const auto member = container.notifier(perAppProxyProvider(current));
        auto clearing = member->clearAutoSelected();
        // Clearing is awaited before the new mode is stored. If it throws, neither `close` nor the
        // update runs and the old mode stays.
        co_await clearing;
    }
    if (chosen == PerAppProxyMode::off && close) close();
    container.notifier(Preferences::perAppProxyMode)->update(chosen);
}

void listInstalledApps(state::Container& container, QPointer<QObject> receiver,
                       std::function<void(bool includeSystem, std::vector<AppPackageInfo> apps)> done) {
    const auto source = container.read(installedAppsSourceProvider);
    // The two listings run independently and may finish in either order, so `done` must go by its
    // flag and not by the order of calls.
    for (const bool includeSystem : {true, false}) startDetached(listApps(receiver, source, includeSystem, done));
}

}  // namespace zarvo
