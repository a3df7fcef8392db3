#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/log/data/log_repository.h"
#include "features/log/model/log_entity.h"
#include "utils/callback_debouncer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

struct LogsOverviewState {
    // Newest first, filtered.
    state::AsyncValue<std::vector<LogEntity>> logs = state::AsyncValue<std::vector<LogEntity>>::loading();
    bool paused = false;
    QString filter;
    std::optional<LogLevel> levelFilter;

    bool operator==(const LogsOverviewState&) const = default;
    QString toString() const;
};

// The logs page's holder: follows the core's log (again after every core start), lets through at
// most one update per 250 ms (the first of a window at once, the last of the window when it
// ends), and keeps the list filtered by text and level. While no view observes it, it stops
// following the log, and follows it again (from the core's current buffer) when a view comes
// back; released 20 s after its last observer.
class LogsOverviewNotifier final : public state::Notifier<LogsOverviewState>, private log::AppLogger<LogsOverviewNotifier> {
public:
    static constexpr std::chrono::milliseconds kThrottle{250};
    static constexpr std::chrono::milliseconds kFilterDebounce{200};
    static constexpr std::chrono::milliseconds kKeepAlive{20'000};

    LogsOverviewState build(state::Ref& ref) override;

    // Sets the filter text; the list follows 200 ms after the last change.
    void filterMessage(const QString& text);
    // Sets the minimum level (none: all) and filters the list at once.
    void filterLevel(std::optional<LogLevel> level);
    void pause();
    void resume();
    // Empties the core's buffer and then the list; a failure is logged and changes nothing.
    QCoro::Task<> clear();

private:
    // Everything of one build: a rebuild or the release closes it.
    struct Session {
        std::shared_ptr<LogRepository> repository;
        state::Subscription subscription;
        std::optional<state::Scheduler::TaskId> window;
        std::optional<LogResult<LogSnapshot>> pending;
        std::optional<LogResult<LogSnapshot>> heldWhilePaused;
        // Paused by the user.
        bool paused = false;
        // The subscription is closed while no view observes the holder.
        bool unobserved = false;
        bool closed = false;
    };

    // Subscribes the current session to the repository's log stream.
    void subscribe();
    void lastObserverLeft();
    void observerCameBack();
    void setPaused(bool paused);
    void receive(LogResult<LogSnapshot> result);
    void deliver(const LogResult<LogSnapshot>& result);
    // Keeps the result's entries (newest first) and yields the list to show.
    state::AsyncValue<std::vector<LogEntity>> take(const LogResult<LogSnapshot>& result);
    void openWindow();
    void endWindow();
    std::vector<LogEntity> filtered() const;

    std::shared_ptr<Session> _session;
    std::optional<CallbackDebouncer> _debouncer;
    // Newest first, unfiltered.
    std::vector<LogEntity> _entries;
    QString _filterText;
    std::optional<LogLevel> _level;
    bool _building = false;
    std::optional<LogResult<LogSnapshot>> _replayed;
};

// Released 20 s after the last view that observes it leaves.
extern const state::NotifierProvider<LogsOverviewNotifier> logsOverviewNotifierProvider;

}  // namespace zarvo
