#pragma once

// The edition's own remote profile "Зарво": fetched from the first subscription address of the
// service key that answers, made active, its stale copies removed; and the adoption of a key from
// an older remote profile of the service.

#include "core/state/providers.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/model/user_override.h"
#include "features/tolvane/data/tolvane_service.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// The name and the fixed user override of the edition's profile: automatic updates every 6 hours.
extern const QString kTolvaneProfileName;
UserOverride tolvaneUserOverride();

// While no key is stored (and the build has none), writes the key file from the remote profile of
// the service ("/zarvo/" in its address), the active one first. Yields whether a key was adopted;
// never fails.
QCoro::Task<bool> adoptLegacyTolvaneKey(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<TolvaneService> service);

// Runs the edition's profile step, one run at a time: a call while a run is under way shares that
// run, unless the key was written since it started (then it waits for it and runs again).
class TolvaneProfileRunner {
public:
    explicit TolvaneProfileRunner(std::shared_ptr<TolvaneService> service);

    // True when the subscription was fetched and stored. Fails only when the candidate list
    // cannot be made (a key file whose "mirrors" is not a list).
    QCoro::Task<bool> ensure(std::shared_ptr<ProfileRepository> repository);

    bool running() const { return _running.has_value(); }

private:
    struct Run {
        state::OneShot<bool> done;
        quint64 keyVersion = 0;
    };
    std::shared_ptr<TolvaneService> _service;
    std::optional<Run> _running;
};

extern const state::Provider<std::shared_ptr<TolvaneProfileRunner>> tolvaneProfileRunnerProvider;

// One run of the steps without sharing (the runner's work).
QCoro::Task<bool> ensureTolvaneProfileOnce(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<TolvaneService> service);

// The profile step with the app's repository, which must be ready (start-up, pairing, retries).
QCoro::Task<bool> ensureTolvaneProfile(state::Container& container);
// The profile step after a pairing: its failure is logged as a warning, never passed on.
QCoro::Task<> ensureTolvaneProfileAfterPairing(state::Container& container);

}  // namespace zarvo
