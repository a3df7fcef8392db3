/*
 * Keeps the per-app proxy selections of one list as live state and applies the automatically
 * chosen list to them. Building a member starts a detached task that lists the installed
 * applications, then watches the stored rows for those names and publishes what it receives as the
 * state. The operations write to the store and leave the state alone, so their effect comes back
 * through that watch. The automatic selection lives in free functions that need just a container,
 * so start-up can refresh a list without a member. Failed writes are thrown to the caller, while
 * listing and row errors become the state.
 */
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"

#include "core/localization/translations_provider.h"
#include "core/model/error_object.h"
#include "core/notification/notice_services.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/data/auto_selection_repository.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/pkg_flag.h"
#include "utils/detached_task.h"

#include <chrono>

namespace zarvo {

namespace {

using namespace std::chrono_literals;

const log::Logger& perAppLogger() {
    static const log::Logger logger(QStringLiteral("PerAppProxy"));
    return logger;
}

// Throws the error of a failed write: it reaches the operation's caller.
template <class T>
void orThrow(const db::DbResult<T>& result) {
    // Statements after a call run only if the write succeeded, which the operations below use to
    // keep the preferences in step with the store.
    if (!result) throw ErrorObject(result.error().toString());
}

// Where a member's listing and live query deliver, until the member is rebuilt or released.
struct Follow {
    bool closed = false;
    state::Subscription rows;
    std::function<void(PerAppProxy::State)> publish;
};

// The arguments are taken by value, so the coroutine's frame keeps the shared objects alive while
// it is suspended.
QCoro::Task<> followInstalled(std::shared_ptr<Follow> follow, std::shared_ptr<InstalledAppsSource> apps,
                              std::shared_ptr<AppProxyDataSource> store, AppProxyMode mode) {
    QSet<QString> names;
    try {
        auto listing = apps->installedApps(true);
        const auto installed = co_await listing;
        for (const auto& app : installed) names.insert(app.packageName);
    } catch (...) {
        // Without the installed names no query is opened, so this error stays until the member is
        // built again.
        if (!follow->closed) follow->publish(PerAppProxy::State::error(state::AsyncError::fromCurrentException()));
        co_return;
    }
    // The member may have been released during the listing. Its dispose handler has then already
    // closed `rows`, and a query opened now would have nobody to close it.
    if (follow->closed) co_return;
    follow->rows = store->watchFilterForDisplay(mode, std::move(names), [follow](const db::DbResult<AppProxyDataSource::Rows>& rows) {
        if (follow->closed) return;
        // A failed read does not end the watch: a later delivery that succeeds replaces the error
        // with data.
        if (!rows) {
            follow->publish(PerAppProxy::State::error(state::AsyncError::fromException(
                std::make_exception_ptr(ErrorObject(rows.error().toString())))));
            return;
        }
        // The map is made afresh from each delivery, so an entry deleted from the store also
        // disappears from the state.
        PerAppSelections map;
        map.reserve(qsizetype(rows->size()));
        for (const auto& row : *rows) map.insert(row.pkgName, row.flags);
        follow->publish(PerAppProxy::State::data(std::move(map)));
    });
}

}  // namespace

PerAppProxy::State PerAppProxy::build(state::Ref& ref) {
    if (!_mode) return State::data({});
    const auto store = ref.watch(appProxyDataSourceProvider);
    const auto apps = ref.read(installedAppsSourceProvider);
    auto follow = std::make_shared<Follow>();
    // Values that come while building are the first state; later ones are published.
    auto first = std::make_shared<std::optional<State>>();
    // Shared rather than local, because the publish callback outlives this call and must see the
    // flag turn false.
    auto building = std::make_shared<bool>(true);
    follow->publish = [this, first, building](State next) {
        if (*building)
            *first = std::move(next);
        else
            setState(std::move(next));
    };
    // Closing also has to cover a listing still under way, hence the flag beside the subscription:
    // the task looks at it when it resumes.
    ref.onDispose([follow] {
        follow->closed = true;
        follow->rows.close();
    });
    // The task runs at once up to its first suspension. If the names and rows are all there by
    // then, `first` is filled and the state starts as data; otherwise it starts as loading and
    // `setState` follows.
    startDetached(followInstalled(follow, apps, store, *_mode));
    *building = false;
    return *first ? std::move(**first) : State::loading();
}

QCoro::Task<> PerAppProxy::updatePkg(QString packageName) {
    if (!_mode) co_return;
    perAppLogger().info(QStringLiteral("Updationg ") + packageName + QStringLiteral(" status"));
    orThrow(ref().read(appProxyDataSourceProvider)->updatePkg(*_mode, packageName));
}

QCoro::Task<> PerAppProxy::revertForceDeselection() {
    if (!_mode) co_return;
    perAppLogger().info(QStringLiteral("Reverting force deselection"));
    orThrow(ref().read(appProxyDataSourceProvider)->revertForceDeselection(*_mode));
}

QCoro::Task<> PerAppProxy::clearAutoSelected() {
    if (!_mode) co_return;
    perAppLogger().info(QStringLiteral("Clearing auto selected"));
    state::Container& c = ref().container();
    // The store goes first: if this throws, the region and time stay set and still match the ticks
    // that remain.
    orThrow(c.read(appProxyDataSourceProvider)->clearAutoSelected(*_mode));
    c.notifier(Preferences::autoAppsSelectionRegion)->update(std::nullopt);
    c.notifier(Preferences::autoAppsSelectionLastUpdate)->update(std::nullopt);
}

QCoro::Task<> PerAppProxy::clearAll() {
    if (!_mode) co_return;
    perAppLogger().info(QStringLiteral("Clearing all items"));
    state::Container& c = ref().container();
    orThrow(c.read(appProxyDataSourceProvider)->clearAll(*_mode));
    c.notifier(Preferences::autoAppsSelectionRegion)->update(std::nullopt);
}

QCoro::Task<bool> PerAppProxy::applyAutoSelection() {
    if (!_mode) co_return false;
    // Nothing of the member is used after the wait, as the container and a copy of the mode are
    // handed over.
    auto applying = applyAutoSelectionFor(&ref().container(), *_mode);
    const bool applied = co_await applying;
    co_return applied;
}

const state::Family<state::NotifierProvider<PerAppProxy>, std::optional<AppProxyMode>> perAppProxyProvider(
    [](const std::optional<AppProxyMode>& mode) {
        return std::make_unique<state::NotifierProvider<PerAppProxy>>(QStringLiteral("perAppProxyProvider"),
                                                                     state::Lifetime::autoDispose,
                                                                     [mode] { return std::make_shared<PerAppProxy>(mode); });
    });

QCoro::Task<bool> AppProxyLoading::doAsync(QCoro::Task<bool> work) {
    // The notifier is auto-disposed, so this reference keeps the object alive until the flag has
    // been cleared after the wait.
    const auto self = shared_from_this();
    self->setState(true);
    try {
        const bool result = co_await work;
        self->setState(false);
        co_return result;
    } catch (...) {
        self->setState(false);
        throw;
    }
}

QCoro::Task<> AppProxyLoading::doAsync(QCoro::Task<> work) {
    const auto self = shared_from_this();
    self->setState(true);
    try {
        co_await work;
    } catch (...) {
        self->setState(false);
        throw;
    }
    self->setState(false);
}

const state::NotifierProvider<AppProxyLoading> appProxyLoadingProvider(QStringLiteral("appProxyLoadingProvider"),
                                                                       state::Lifetime::autoDispose);

// The container is a raw pointer used again after each suspension, so it must outlive the task.
QCoro::Task<bool> applyAutoSelectionFor(state::Container* container, AppProxyMode mode) {
    perAppLogger().info(QStringLiteral("Performming auto selection"));
    auto loadingTexts = state::future(*container, translationsProvider);
    const std::shared_ptr<const Translations> texts = co_await loadingTexts;
    // Read once and kept: the region stored after success is the one the list was fetched for,
    // even if the setting changes meanwhile.
    const Region region = container->read(ConfigOptions::region);
    const auto repository = container->read(autoSelectionRepoProvider);
    const auto toasts = container->read(toastServiceProvider);
    auto fetching = repository->getByAppProxyMode(mode, region);
    const auto [packages, result] = co_await fetching;
    const auto& toast = texts->pages().settings().routing().generalOptions().perAppProxy().autoSelection().toast();
    switch (result) {
    case AutoSelectionResult::success: {
        auto writing = container->read(appProxyDataSourceProvider)->applyAutoSelection(packages.value_or(QSet<QString>{}), mode);
        // A failed write throws here, before region and time are stored, so the list does not
        // count as freshly applied.
        orThrow(co_await writing);
        container->notifier(Preferences::autoAppsSelectionRegion)->update(region);
        container->notifier(Preferences::autoAppsSelectionLastUpdate)->update(QDateTime::currentDateTime());
        co_return true;
    }
    case AutoSelectionResult::notFound:
        toasts->showInfoToastFor(toast.regionNotFound(EnumInfo<Region>::name(region)), 5s);
        co_return false;
    case AutoSelectionResult::failure:
        toasts->showErrorToast(toast.failure());
        co_return false;
    }
    co_return false;
}

bool autoSelectionDue(const std::optional<Region>& region, const std::optional<QDateTime>& lastUpdate, double intervalDays,
                      const QDateTime& now) {
    if (!region) return false;
    // A missing or unreadable time counts as never applied, so the list is due at once.
    if (!lastUpdate || !lastUpdate->isValid()) return true;
    // Fractions of a day work: 1.5 days gives 129,600,000 ms, so a list applied on Monday at 00:00
    // is due from Tuesday 12:00, that moment included.
    const auto interval = qint64(intervalDays * 24 * 60 * 60 * 1000);
    return lastUpdate->addMSecs(interval) <= now;
}

QCoro::Task<bool> refreshAutoSelectionIfDue(state::Container* container, std::optional<AppProxyMode> mode) {
    // A mode passed in wins over the stored one. If neither names a list, nothing is fetched.
    const auto listMode = mode ? mode : listModeOf(container->read(Preferences::perAppProxyMode));
    if (!listMode) co_return false;
    if (!autoSelectionDue(container->read(Preferences::autoAppsSelectionRegion),
                          container->read(Preferences::autoAppsSelectionLastUpdate),
                          container->read(Preferences::autoAppsSelectionUpdateInterval), QDateTime::currentDateTime()))
        co_return false;
    perAppLogger().info(QStringLiteral("auto selection list is due, fetching it again"));
    auto applying = applyAutoSelectionFor(container, *listMode);
    const bool applied = co_await applying;
    co_return applied;
}

void startAutoSelectionRefresh(state::Container& container) { startDetached(refreshAutoSelectionIfDue(&container)); }

}  // namespace zarvo
