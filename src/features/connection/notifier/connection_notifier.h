#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/connection/model/connection_status.h"
#include "features/connection/notifier/single_call.h"
#include "features/profile/model/profile_entity.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// The connection state machine: the one holder of the current connection status (loading until
// the core's first status), the one entry for connecting, disconnecting and reconnecting, and the
// place where a failed attempt is shown, logged, reported and recorded. Statuses come only from
// the core's status stream; the holder itself only sets error states, each carrying the
// `ConnectionFailure`. It is built again on every core restart signal.
class ConnectionNotifier : public state::AsyncNotifier<ConnectionStatus>,
                           public std::enable_shared_from_this<ConnectionNotifier>,
                           private log::AppLogger<ConnectionNotifier> {
public:
    QCoro::Task<ConnectionStatus> build(state::Ref& ref) override;

    // Connects from disconnected or an error state (without waiting for the attempt), disconnects
    // from connected; while connecting or disconnecting it only logs.
    QCoro::Task<> toggleConnection();
    // Why a running connection is restarted, as its log line tells.
    enum class ReconnectCause { activeProfileChanged, optionsChanged };
    // While connected: restarts the core with `profile`, or disconnects when there is none.
    // Elsewhere nothing happens. A failure becomes the error state; its alert is not waited for.
    QCoro::Task<> reconnect(std::optional<ProfileEntity> profile,
                            ReconnectCause cause = ReconnectCause::activeProfileChanged);
    // Disconnects when connected or connecting.
    QCoro::Task<> abortConnection();

    // Whether a connect attempt holds the guard (its failure steps included).
    bool connectRunning() const { return _connectGuard.running(); }

    // How far apart automatic reports must be.
    static constexpr qint64 kAutoReportGapMs = 600'000;
    // How much of a failure's text form an automatic report's note keeps.
    static constexpr qsizetype kReportNoteLength = 400;

private:
    void connect();
    QCoro::Task<> connectAttempt();
    QCoro::Task<> connectFailed(ConnectionFailure failure);
    QCoro::Task<> disconnect();
    QCoro::Task<> autoReport(QString note);
    QCoro::Task<> showAlert(ConnectionFailure failure);
    void onStateChanged(const std::optional<state::AsyncValue<ConnectionStatus>>& previous,
                        const state::AsyncValue<ConnectionStatus>& next);
    void onActiveProfileChanged(const std::optional<ProfileEntity>& previous, const std::optional<ProfileEntity>& next);
    // Sets the state and acts on the change (crash marks, haptics).
    void publish(state::AsyncValue<ConnectionStatus> next);
    void setFailure(const ConnectionFailure& failure);
    void setStartedByUser(bool value);
    bool isConnected() const;

    SingleCall _connectGuard;
    std::optional<qint64> _lastAutoReport;
};

// Kept alive. Its state: loading, a status, or an error carrying a `ConnectionFailure`.
extern const state::AsyncNotifierProvider<ConnectionNotifier> connectionNotifierProvider;

// The failure an error state of the connection carries; none for other states.
std::optional<ConnectionFailure> connectionFailureOf(const state::AsyncValue<ConnectionStatus>& state);

}  // namespace zarvo
