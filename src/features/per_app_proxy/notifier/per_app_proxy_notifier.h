#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/logger/logger.h"
#include "core/model/region.h"
#include "core/state/providers.h"
#include "features/per_app_proxy/model/per_app_list_value.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// The per-app selections of one list (none: the per-app mode is off, and the state is an empty
// map): the stored flags of every installed application that has an entry, following every
// committed change of the list. Loading until the installed applications have been listed and the
// rows read; the listing's failure is the state's error. The operations act on the member's list;
// on the member without one they do nothing (and yield false).
class PerAppProxy final : public state::Notifier<state::AsyncValue<PerAppSelections>>, private log::AppLogger<PerAppProxy> {
public:
    explicit PerAppProxy(std::optional<AppProxyMode> mode) : _mode(mode) {}

    std::optional<AppProxyMode> mode() const { return _mode; }
    State build(state::Ref& ref) override;

    // One tap on the package's tick (see `AppProxyDataSource::updatePkg`).
    QCoro::Task<> updatePkg(QString packageName);
    // Gives back every automatic tick the user refused.
    QCoro::Task<> revertForceDeselection();
    // Turns the automatic selection off: its ticks go, the region and last-update time are unset.
    QCoro::Task<> clearAutoSelected();
    // Forgets the list's entries and turns the automatic selection off.
    QCoro::Task<> clearAll();
    // Fetches the automatic list of the routing region and applies it; false (after a notice)
    // when there is none or it cannot be fetched.
    QCoro::Task<bool> applyAutoSelection();

    // The backup of both lists to and from the clipboard and a file; each tells the user how it went.
    QCoro::Task<bool> exportClipboard();
    QCoro::Task<bool> exportFile();
    QCoro::Task<bool> importClipboard();
    QCoro::Task<bool> importFile();
    // Opens a new issue on the lists' tracker with the user's departures from the automatic list,
    // after a confirmation.
    QCoro::Task<bool> shareOnGithub();

private:
    std::optional<AppProxyMode> _mode;
};

// One member per list (none included), released with its last observer.
extern const state::Family<state::NotifierProvider<PerAppProxy>, std::optional<AppProxyMode>> perAppProxyProvider;

// Marks a long per-app operation as running, for the page and the sheet (false when idle).
class AppProxyLoading final : public state::Notifier<bool>, public std::enable_shared_from_this<AppProxyLoading> {
public:
    bool build(state::Ref&) override { return false; }
    // Sets the flag, runs `work` and clears the flag when it ends, also by failing (which passes on).
    QCoro::Task<bool> doAsync(QCoro::Task<bool> work);
    QCoro::Task<> doAsync(QCoro::Task<> work);
};

extern const state::NotifierProvider<AppProxyLoading> appProxyLoadingProvider;

// Applies the automatic list of `mode` for the routing region of the moment (what
// `PerAppProxy::applyAutoSelection` does, without a member).
QCoro::Task<bool> applyAutoSelectionFor(state::Container* container, AppProxyMode mode);

// Whether the automatic list is due again: the automatic selection is on (a region is stored) and
// no list was applied, or the last one `intervalDays` or more before `now`.
bool autoSelectionDue(const std::optional<Region>& region, const std::optional<QDateTime>& lastUpdate, double intervalDays,
                      const QDateTime& now);
// Fetches and applies the list of `mode` (none: the list of the stored per-app mode) when it is due;
// whether a list was applied.
QCoro::Task<bool> refreshAutoSelectionIfDue(state::Container* container, std::optional<AppProxyMode> mode = std::nullopt);
// Starts `refreshAutoSelectionIfDue` for the stored per-app mode without waiting for it (start-up).
void startAutoSelectionRefresh(state::Container& container);

}  // namespace zarvo
