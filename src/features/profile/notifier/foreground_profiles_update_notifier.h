#pragma once

#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "core/state/periodic_task_scheduler.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

// The outcome of the last profile the updater downloaded again.
struct ProfileUpdateOutcome {
    QString name;
    bool success = false;

    bool operator==(const ProfileUpdateOutcome&) const = default;
    QString toString() const;
};

// Downloads the remote profiles again while the app runs: every 900 seconds (also across
// restarts, through the preference "profiles_update_check") each profile whose update interval
// has passed, and on request every remote profile. Starts once the intro is completed. Its state
// stays loading until the first profile was updated, then holds that outcome.
class ForegroundProfilesUpdateNotifier final : public state::Notifier<state::AsyncValue<ProfileUpdateOutcome>>,
                                               public std::enable_shared_from_this<ForegroundProfilesUpdateNotifier>,
                                               private log::AppLogger<ForegroundProfilesUpdateNotifier> {
public:
    static constexpr const char* taskName = "profiles update worker";
    static constexpr const char* lastRunKey = "profiles_update_check";
    static constexpr auto minimumGap = std::chrono::seconds(900);

    state::AsyncValue<ProfileUpdateOutcome> build(state::Ref& ref) override;

    // An immediate run that updates every remote profile, the gap and the intervals aside.
    void trigger();
    // One run; `cancel` stops it, the download that is going included (the scheduler cancels a
    // run it gave up).
    QCoro::Task<> updateProfiles(CancelToken cancel = {});

    // The scheduler of the current build; none before the first build.
    std::shared_ptr<state::PeriodicTaskScheduler> scheduler() const { return _scheduler; }

private:
    QDateTime now() const;

    std::shared_ptr<state::PeriodicTaskScheduler> _scheduler;
    bool _force = false;
    std::optional<ProfileUpdateOutcome> _lastOutcome;
};

extern const state::NotifierProvider<ForegroundProfilesUpdateNotifier> foregroundProfilesUpdateNotifierProvider;

}  // namespace zarvo
