#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/app_update/model/app_update_state.h"

#include <qcoro/qcorotask.h>

namespace zarvo {

// The update check: starts in `initial` and changes only through `check()`.
class AppUpdateNotifier final : public state::Notifier<AppUpdateState>, private log::AppLogger<AppUpdateNotifier> {
public:
    // The store key of the release the user chose to ignore (read only).
    static constexpr auto ignoredReleaseKey = "ignored_release_version";

    AppUpdateState build(state::Ref& ref) override;

    // Passes through `checking`, then: `disabled` for a build of another release kind (no request
    // is made); `error` when the release list cannot be had or a version cannot be read;
    // `available` (or `ignored`, for the stored ignored version) when the newest release is newer
    // than the running one; `notAvailable` otherwise. Yields the state it ends in.
    QCoro::Task<AppUpdateState> check();
};

// Kept alive.
extern const state::NotifierProvider<AppUpdateNotifier> appUpdateNotifierProvider;

}  // namespace zarvo
