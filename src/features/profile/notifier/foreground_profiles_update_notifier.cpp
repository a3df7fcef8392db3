/*
 * Runs a periodic worker that downloads remote profiles again. `build` creates the scheduler and
 * starts it once the intro is done; the scheduler's task calls updateProfiles, and trigger asks
 * for a run that ignores the time limits. One run reads the stored time of the last run, updates
 * the due profiles one after another, publishes each outcome as state and toast, and then stores
 * the time. `_force` carries the request from trigger to the run, and `_lastOutcome` carries the
 * last result over to a rebuild.
 */
#include "features/profile/notifier/foreground_profiles_update_notifier.h"

#include "features/profile/data/first_profile_values.h"

#include "core/db/date_time_codec.h"
#include "core/localization/translations.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/one_shot.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_action_notifier.h"
#include "core/notification/notice_services.h"

namespace zarvo {

namespace {

using Outcome = state::AsyncValue<ProfileUpdateOutcome>;

state::PeriodicTaskSettings workerSettings() {
    state::PeriodicTaskSettings settings;
    settings.name = QString::fromLatin1(ForegroundProfilesUpdateNotifier::taskName);
    settings.interval = std::chrono::seconds(900);
    settings.timeLimit = std::chrono::seconds(300);
    settings.minPause = std::chrono::seconds(300);
    settings.maxPause = std::chrono::seconds(10800);
    return settings;
}

// Gives the worker a task that is already finished when the notifier is gone, since it has to
// return one in any case.
QCoro::Task<> nothing() { co_return; }

// A missing entry, one that is not a string and a text that is not a date all give nullopt, which
// updateProfiles treats as no previous run, so the gap does not hold it back.
std::optional<QDateTime> readLastRun(const PreferencesStore& store) {
    const auto stored = store.get(QString::fromLatin1(ForegroundProfilesUpdateNotifier::lastRunKey));
    if (!stored || !std::holds_alternative<QString>(*stored)) return std::nullopt;
    const QString& text = std::get<QString>(*stored);
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) return std::nullopt;
    return time;
}

}  // namespace

QString ProfileUpdateOutcome::toString() const {
    return QStringLiteral("(name: ") + name + QStringLiteral(", success: ") +
           (success ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

Outcome ForegroundProfilesUpdateNotifier::build(state::Ref& ref) {
    // Shared between the task and its copies, so the count goes on from run to run; a new build
    // starts again at 0.
    auto cycle = std::make_shared<int>(0);
    // The notifier owns the scheduler and the scheduler owns the task, so a strong pointer in the
    // task would close a circle and neither would be freed.
    std::weak_ptr<ForegroundProfilesUpdateNotifier> weak = weak_from_this();
    auto task = [weak, cycle](CancelToken cancel) -> QCoro::Task<> {
        auto self = weak.lock();
        if (!self) return nothing();
        self->logger().debug(QStringLiteral("cycle [%1]").arg((*cycle)++));
        return self->updateProfiles(std::move(cancel));
    };
    auto scheduler = std::make_shared<state::PeriodicTaskScheduler>(ref.container().scheduler(), workerSettings(), task);
    // Captures this build's scheduler and not the member, which a later build points at its own
    // scheduler.
    ref.onDispose([scheduler] { scheduler->stop(); });
    _scheduler = scheduler;

    // Watching the preference makes the notifier build again when it changes, which is how the
    // worker starts after the intro ends.
    if (ref.watch(Preferences::introCompleted)) {
        logger().debug(QStringLiteral("intro done, starting"));
        scheduler->start();
    } else {
        logger().debug(QStringLiteral("intro in process, skipping"));
    }
    // Keeps the last known outcome available to observers while the rebuilt notifier is loading.
    if (_lastOutcome) return Outcome::loading().withPrevious(Outcome::data(*_lastOutcome));
    return Outcome::loading();
}

void ForegroundProfilesUpdateNotifier::trigger() {
    logger().debug(QStringLiteral("triggering update"));
    // Set before the scheduler is called, so that a run starting at once already sees it. It stays
    // set until a run takes it.
    _force = true;
    if (_scheduler) _scheduler->trigger();
}

// Takes the time from the container's scheduler and not from the system directly, so that stamps,
// gaps and intervals are measured on one clock.
QDateTime ForegroundProfilesUpdateNotifier::now() const {
    return QDateTime::fromMSecsSinceEpoch(ref().container().scheduler().wallClockMs());
}

QCoro::Task<> ForegroundProfilesUpdateNotifier::updateProfiles(CancelToken cancel) {
    // Keeps the object alive across the awaits. Being alive does not mean still being in the
    // container, hence the separate mounted() checks after them.
    auto self = shared_from_this();
    if (!mounted()) co_return;
    // The container may go while this waits: it is read only while the holder is still in it.
    const bool forced = std::exchange(_force, false);
    const auto store = ref().container().read(sharedPreferencesProvider).requireValue();
    const std::optional<QDateTime> previous = readLastRun(*store);
    const QString previousText = previous ? previous->toString(Qt::ISODateWithMs) : QStringLiteral("null");

    // Errors are held back until the end, so that a failed run is stamped as well before its error
    // goes on to the caller.
    std::exception_ptr error;
    try {
        // With a previous run at 12:00:00 the gap ends at 12:15:00: a run at 12:14:59 is too soon,
        // one at 12:15:00 goes ahead.
        if (!forced && previous && previous->addSecs(minimumGap.count()) > now()) {
            logger().debug(QStringLiteral("too soon! previous run: [") + previousText + QLatin1Char(']'));
        } else {
            logger().debug((forced ? QStringLiteral("[FORCED] ") : QString()) + QStringLiteral("running, previous run: [") +
                           previousText + QLatin1Char(']'));
            auto loading = state::future(ref().container(), profileRepositoryProvider);
            auto repository = co_await loading;
            auto listing = firstProfileList(repository);
            auto profiles = co_await listing;
            // ref() must not be used once the holder is released, so the run leaves by an
            // exception, which also skips the rest of the loop.
            if (!mounted()) throw ErrorObject(QStringLiteral("the update was released"));
            if (!profiles) {
                logger().error(QStringLiteral("error getting profiles"), profiles.error());
                throw ErrorObject(profiles.error());
            }
            for (const ProfileEntity& profile : *profiles) {
                const RemoteProfileEntity* remote = profile.asRemote();
                if (!remote) continue;
                const auto& interval = remote->options;
                // Milliseconds are multiplied by 1000 to compare microseconds: for an interval of
                // one hour, 3,600,000,000, a profile updated 59 minutes ago reaches 3,540,000,000
                // and is not due. A profile without options is updated only by a forced run.
                const bool due =
                    forced || (interval && remote->lastUpdate.msecsTo(now()) * 1000 >= interval->updateInterval.count());
                if (!due) {
                    logger().debug(QStringLiteral("skipping profile [") + remote->id +
                                   QStringLiteral("] update. last successful update: [") +
                                   db::dateTimeText(remote->lastUpdate) + QStringLiteral("] - interval: [") +
                                   (interval ? db::durationText(interval->updateInterval) : QStringLiteral("null")) +
                                   QLatin1Char(']'));
                    continue;
                }
                // Keeps a run that was given up from starting another download.
                if (cancel.isCancelled()) throw ErrorObject(QStringLiteral("the run was given up"));
                // The run's own token goes along, so cancelling the run also reaches the download
                // in progress. No override is passed, as the user changed nothing here.
                auto updating = repository->upsertRemote(remote->url, std::nullopt, cancel);
                auto updated = co_await updating;
                if (!mounted()) throw ErrorObject(QStringLiteral("the update was released"));
                // A download stopped because the run was given up is no failure of the profile.
                if (cancel.isCancelled()) throw ErrorObject(QStringLiteral("the run was given up"));
                auto textLoading = currentTranslations(ref().container());
                auto texts = co_await textLoading;
                if (!mounted()) throw ErrorObject(QStringLiteral("the update was released"));
                auto toasts = ref().container().read(toastServiceProvider);
                // A failed download is reported and the loop goes on, so one bad profile does not
                // keep the later ones from their update.
                if (updated) {
                    logger().debug(QStringLiteral("profile [") + remote->id + QStringLiteral("] updated successfully"));
                    toasts->showSuccessToast(texts->pages().profiles().msg().update().successNamed(remote->name));
                } else {
                    logger().debug(QStringLiteral("error updating profile [") + remote->id + QLatin1Char(']'),
                                   updated.error().toString());
                    toasts->showErrorToast(texts->pages().profiles().msg().update().failureNamed(remote->name));
                }
                // Kept in the member as well as in the state, because `build` reads it from there.
                _lastOutcome = ProfileUpdateOutcome{remote->name, updated.has_value()};
                setState(Outcome::data(*_lastOutcome));
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // A run cut short by the release of the holder is not stamped: the next start runs again.
    if (mounted()) {
        if (auto stamped = store->set(QString::fromLatin1(lastRunKey), now().toString(Qt::ISODateWithMs)); !stamped)
            logger().warning(QStringLiteral("cannot store the time of the last run"), stamped.error());
    }
    // Passed on only after the stamp, so the awaiting caller still learns that the run failed.
    if (error) std::rethrow_exception(error);
}

const state::NotifierProvider<ForegroundProfilesUpdateNotifier> foregroundProfilesUpdateNotifierProvider(
    QStringLiteral("foregroundProfilesUpdateNotifierProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
