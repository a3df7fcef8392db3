/*
 * Keeps a remote profile in step with the service key. One run takes over a key from an existing
 * profile if none is stored, picks a subscription address that answers, fetches it, and then
 * settles which profile is active and which are removed, reporting progress through the service's
 * access state. The runner puts a shared one-shot result around such a run, so that concurrent
 * callers wait for it instead of starting their own, and compares key versions to tell whether
 * that result still fits. The container functions at the end supply the repository and carry
 * failures into a task or the log.
 */
#include "features/tolvane/notifier/tolvane_profile.h"

#include "core/logger/logger.h"
#include "core/state/async_value.h"
#include "features/profile/data/first_profile_values.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/tolvane/notifier/tolvane_providers.h"

namespace zarvo {

namespace {

const log::Logger& logger() { return log::Logger::bootstrap(); }

const QString kZarvoPath = QStringLiteral("/zarvo/");

// The remote profiles of the service in list order.
std::vector<const RemoteProfileEntity*> serviceProfiles(const std::vector<ProfileEntity>& profiles) {
    // The result points into `profiles`, so the caller's vector must outlive it and stay
    // unchanged.
    std::vector<const RemoteProfileEntity*> out;
    for (const auto& p : profiles)
        if (const auto* remote = p.asRemote(); remote && remote->url.contains(kZarvoPath)) out.push_back(remote);
    return out;
}

QCoro::Task<bool> adopt(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<TolvaneService> service) {
    auto listing = firstProfileList(repository);
    const auto listed = co_await listing;
    // Copied into the coroutine's own frame because `legacy` and `chosen` point into it across the
    // next await. A failed listing counts as no profiles.
    const std::vector<ProfileEntity> profiles = listed ? *listed : std::vector<ProfileEntity>{};
    const auto legacy = serviceProfiles(profiles);
    if (legacy.empty()) co_return false;
    auto asking = firstActiveProfile(repository);
    const auto active = co_await asking;
    // The first service profile is the default; the active profile replaces it only if it is
    // itself one of the service's.
    const RemoteProfileEntity* chosen = legacy.front();
    if (active && *active)
        for (const auto* p : legacy)
            if (p->id == (*active)->id()) chosen = p;
    const QString url = chosen->url;
    const QString segment = tolvane::keySegment(url);
    // Only stored mirrors that contain the same key segment are carried over: for key "k1" a
    // mirror ending in "/zarvo/k2" is left out, and so is the chosen address itself.
    QStringList mirrors;
    for (const QString& m : service->storedMirrors())
        if (m.contains(segment) && m != url) mirrors << m;
    if (auto saved = service->files().saveKey(url, mirrors); !saved) throw std::runtime_error(saved.error().toStdString());
    // Names the profile by its id, since its address contains the key.
    logger().info(QStringLiteral("tolvane profile: legacy tolvane key adopted from profile ") + chosen->id);
    co_return true;
}

// Makes the working profile active and removes the service's other profiles ("/zarvo/" in their
// address, another address than `url`). A profile of the user's own is never removed, whatever
// its name. After a failed fetch only makes sure some profile is active.
QCoro::Task<> settleProfiles(std::shared_ptr<ProfileRepository> repository, QString url, bool fetched) {
    auto listing = firstProfileList(repository);
    const auto listed = co_await listing;
    const std::vector<ProfileEntity> profiles = listed ? *listed : std::vector<ProfileEntity>{};
    auto asking = firstActiveProfile(repository);
    const auto activeResult = co_await asking;
    // A failed lookup is treated like no active profile, so one is activated below.
    const std::optional<ProfileEntity> active = activeResult ? *activeResult : std::nullopt;
    std::vector<const RemoteProfileEntity*> matching;
    for (const auto& p : profiles)
        if (const auto* remote = p.asRemote(); remote && remote->url == url) matching.push_back(remote);
    // Without a fetched profile at this address nothing is deleted, so the older copies remain
    // available. An active profile is left as it is; only when there is none does the first in the
    // list become active.
    if (!fetched || matching.empty()) {
        if (!active && !profiles.empty()) {
            auto activating = repository->setAsActive(profiles.front().id());
            co_await activating;
        }
        co_return;
    }
    const QString workingId = matching.front()->id;
    // Comes before the deletions, so that a service profile about to be removed is no longer the
    // active one.
    if (!active || active->id() != workingId) {
        auto activating = repository->setAsActive(workingId);
        co_await activating;
    }
    for (const auto* stale : serviceProfiles(profiles)) {
        // The comparison is by exact address: of two profiles at `url` and one service profile at
        // another address, only the last is deleted.
        if (stale->url == url) continue;
        auto deleting = repository->deleteById(stale->id, false);
        co_await deleting;
    }
}

}  // namespace

const QString kTolvaneProfileName = QStringLiteral("Зарво");

UserOverride tolvaneUserOverride() {
    UserOverride o;
    o.version = 1;
    o.name = kTolvaneProfileName;
    o.isAutoUpdateDisable = false;
    o.updateInterval = 6;
    return o;
}

QCoro::Task<bool> adoptLegacyTolvaneKey(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<TolvaneService> service) {
    // Each profile run passes through here, so this test keeps a stored key from being overwritten
    // with the address of an older profile.
    if (service->endpoints().tolvaneBuild() || service->files().storedKey()) co_return false;
    try {
        auto adopting = adopt(repository, service);
        const bool adopted = co_await adopting;
        co_return adopted;
    } catch (const std::exception& e) {
        logger().warning(QStringLiteral("tolvane profile: legacy key adoption failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> ensureTolvaneProfileOnce(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<TolvaneService> service) {
    // Comes before the candidates are listed, so that an adopted key is already on file. Whether
    // one was adopted does not matter here: the candidate list decides how to go on.
    auto adopting = adoptLegacyTolvaneKey(repository, service);
    co_await adopting;
    const auto candidates = service->subscriptionCandidates();
    if (!candidates) throw std::runtime_error(candidates.error().toStdString());
    if (candidates->isEmpty()) {
        logger().warning(QStringLiteral("tolvane profile: no key yet (public build) — pairing via bot"));
        service->setAccess(ZarvoAccess::needKey);
        co_return false;
    }
    // Clears the outcome of an earlier run, so that an old needKey or noServer does not stand
    // while the addresses are being tried.
    service->setAccess(ZarvoAccess::unknown);
    auto picking = service->pickSubscriptionUrl();
    const auto picked = co_await picking;
    if (!picked) throw std::runtime_error(picked.error().toStdString());
    if (!picked->url) {
        logger().warning(QStringLiteral("tolvane profile: no subscription address reachable (%1 tried)").arg(candidates->size()));
        // For an expired key the access state stays as the pick left it instead of being
        // overwritten with noServer.
        if (!picked->expired) service->setAccess(ZarvoAccess::noServer);
        co_return false;
    }
    const QString url = *picked->url;
    // Set as soon as an address has answered, before the fetch: a fetch that then fails yields
    // false but leaves the state at ok.
    service->setAccess(ZarvoAccess::ok);
    auto fetching = repository->upsertRemote(url, tolvaneUserOverride());
    const auto fetched = co_await fetching;
    // The error text may quote the address, and with it the key, so it is masked before it is
    // logged.
    if (!fetched) logger().warning(QStringLiteral("tolvane profile: fetch failed: ") + tolvane::masked(fetched.error().toString(), url));
    // Has its own handler so that trouble with activating or deleting profiles does not change the
    // result, which tells only whether the fetch succeeded.
    try {
        auto settling = settleProfiles(repository, url, fetched.has_value());
        co_await settling;
    } catch (const std::exception& e) {
        logger().warning(QStringLiteral("tolvane profile: could not activate: ") + tolvane::masked(QString::fromUtf8(e.what()), url));
    }
    co_return fetched.has_value();
}

TolvaneProfileRunner::TolvaneProfileRunner(std::shared_ptr<TolvaneService> service) : _service(std::move(service)) {}

QCoro::Task<bool> TolvaneProfileRunner::ensure(std::shared_ptr<ProfileRepository> repository) {
    // The runner lives as long as the container; the coroutine keeps what it needs itself.
    while (_running) {
        // A copy, because the run's owner resets `_running` while this call is waiting.
        const Run shared = *_running;
        // If the run started at key version 4 and the version is still 4, its result and its
        // failure are shared. If it is now 5, the call waits for the end and loops, since another
        // waiter may have started a new run by then.
        if (shared.keyVersion == _service->files().keyVersion()) {
            auto joined = shared.done;
            const bool result = co_await joined;
            co_return result;
        }
        auto previous = shared.done;
        // The failure of the outdated run belongs to the callers that share it; here only its end
        // matters.
        try {
            co_await previous;
        } catch (...) {
        }
    }
    Run run{state::OneShot<bool>(), _service->files().keyVersion()};
    // Stored before the work is created, because the coroutine starts running at once and a call
    // made meanwhile must find this run. The version is taken beforehand too, so a key written
    // during the run counts as newer.
    _running = run;
    auto work = ensureTolvaneProfileOnce(std::move(repository), _service);
    try {
        const bool result = co_await work;
        // Cleared before the result is set: a waiter woken by it must not find the finished run
        // still registered.
        _running.reset();
        run.done.set(result);
        co_return result;
    } catch (...) {
        _running.reset();
        run.done.fail(std::current_exception());
        throw;
    }
}

const state::Provider<std::shared_ptr<TolvaneProfileRunner>> tolvaneProfileRunnerProvider(
    QStringLiteral("tolvaneProfileRunnerProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<TolvaneProfileRunner>(ref.read(tolvaneServiceProvider)); });

namespace {

// Holds the runner by value, which keeps it alive until `ensure`, a member coroutine, has
// finished.
QCoro::Task<bool> runShared(std::shared_ptr<TolvaneProfileRunner> runner, std::shared_ptr<ProfileRepository> repository) {
    auto running = runner->ensure(std::move(repository));
    const bool result = co_await running;
    co_return result;
}

QCoro::Task<> logProfileFailure(QCoro::Task<bool> step) {
    try {
        co_await step;
    } catch (...) {
        logger().warning(QStringLiteral("pairing: profile failed: ") + state::exceptionText(std::current_exception()));
    }
}

QCoro::Task<bool> failed(std::exception_ptr error) {
    // The co_return below is not reached but makes this a coroutine, so the exception is kept in
    // the task and appears when it is awaited instead of being thrown at the caller.
    std::rethrow_exception(error);
    co_return false;
}

}  // namespace

// Not a coroutine itself: the container is used only during the call, and no suspended frame keeps
// the reference. An exception from these reads, as when the repository is not ready, becomes a
// failed task.
QCoro::Task<bool> ensureTolvaneProfile(state::Container& container) {
    try {
        const auto repository = container.read(profileRepositoryProvider).requireValue();
        return runShared(container.read(tolvaneProfileRunnerProvider), repository);
    } catch (...) {
        return failed(std::current_exception());
    }
}

QCoro::Task<> ensureTolvaneProfileAfterPairing(state::Container& container) {
    return logProfileFailure(ensureTolvaneProfile(container));
}

}  // namespace zarvo
