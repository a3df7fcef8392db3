#pragma once

#include "core/logger/logger.h"
#include "core/model/connection_failure.h"
#include "core/model/foreign_vpn.h"
#include "core/state/one_shot.h"
#include "singbox/model/core_status.h"
#include "singbox/model/option_enums.h"
#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/core_error.h"
#include "tavrikcore/core_interface/core_interface_desktop.h"
#include "tavrikcore/core_listener_registry.h"
#include "tavrikcore/core_log_buffer.h"
#include "tavrikcore/core_log_tap.h"
#include "tavrikcore/core_restart_raiser.h"
#include "tavrikcore/core_setup_failure.h"
#include "tavrikcore/core_status_tracker.h"
#include "tavrikcore/core_stream.h"

#include "v2/tcore/core.pb.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

// The one way to the native core: sets it up, sends it the option document, has it validate and
// expand profile configurations, starts, restarts and stops it, selects and tests outbounds, and
// publishes its status (replaying the latest), its log (the 300 newest messages) and its outbound
// groups. Everything runs on the main thread; operations hold the service while they run.
//
// The service is the RPC facade; its stream listeners (`CoreListenerRegistry`), the status and
// what the status stream means (`CoreStatusTracker`), the log buffer (`CoreLogTap`) and the
// restart signal (`CoreRestartRaiser`) are classes of their own.
//
// Operations yield their failure as a value. Those that the callers must treat as errors rather
// than failures (a failed gRPC call where no answer was expected to fail, a client read before the
// set-up) come back as a raised `CoreError`.
class TavrikCoreService final : public std::enable_shared_from_this<TavrikCoreService>,
                                private log::InfraLogger<TavrikCoreService> {
public:
    struct Options {
        // Where the core listens and where its library lives.
        CoreInterfaceDesktop::Options coreInterface;
        // The call time limit of SelectOutbound.
        std::chrono::milliseconds selectOutboundTimeout = std::chrono::seconds(1);
    };

    // What the service is given when it is made (its provider fills it in). The functions are
    // called at the moment of use and may throw; the operation that called them then fails.
    struct Deps {
        Options options;
        // Asked before every start.
        std::shared_ptr<ForeignVpnGuard> foreignVpnGuard;
        // Read at each set-up: the folders handed to the core and the debug flag.
        std::function<CoreDirectories()> directories;
        std::function<bool()> debugMode;
        // Read at each start of a log listener: the lowest level the core sends.
        std::function<LogLevel()> logLevel;
        // Raises the core restart signal.
        std::function<void()> raiseRestartSignal;
    };

    static constexpr const char* kStatusListenerKey = CoreStatusTracker::kListenerKey;
    static constexpr const char* kFgLogListenerKey = "fgLogListener";
    static constexpr const char* kBgLogListenerKey = "bgLogListener";

    static std::shared_ptr<TavrikCoreService> create(Deps deps);

    // A set-up's outcome: its failure is what the user is told and the log keeps.
    using SetupOutcome = std::expected<void, CoreSetupFailure>;

    // The start-up's and the resume's set-up. On failure: logs it, publishes a stopped status and
    // yields it for the caller to show. On success: raises the restart signal.
    QCoro::Task<SetupOutcome> init();
    // Sets the core up (or finds it serving), then starts the log and status listeners. A set-up
    // called while another runs joins that run and yields its outcome.
    QCoro::Task<SetupOutcome> setup();
    // The failure of the last set-up, while no later one has succeeded. Until a set-up succeeds,
    // every operation that needs the core raises it (or, before any set-up ended, a failure of
    // the same kind), so the user is told why, never which field was not assigned.
    const std::optional<CoreSetupFailure>& setupFailure() const { return _setupFailure; }
    QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options);
    // On any error of the first Parse call, sets up again and tries once more.
    QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath);
    // The full configuration text of a profile's file.
    QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path);
    // A start refused by the foreign-VPN guard fails with an unexpected connection failure whose
    // error is a `ZarvoForeignVpnBlock` holding what the guard found.
    QCoro::Task<std::expected<void, CoreError<ConnectionFailure>>> start(QString path, QString name,
                                                                         bool disableMemoryLimit);
    QCoro::Task<CoreResult<void>> restart(QString path, QString name, bool disableMemoryLimit);
    QCoro::Task<std::expected<void, QString>> stop();
    QCoro::Task<CoreResult<void>> selectOutbound(QString groupTag, QString outboundTag);
    QCoro::Task<CoreResult<void>> urlTest(QString tag);
    QCoro::Task<std::expected<tcore::LANIPResponse, QString>> getLANIP();
    // Empties the log buffer in place; publishes nothing.
    void clearLogs();
    // Starts the running log listeners again at the level read now; with none running, nothing
    // happens (the next start reads the level itself).
    void logLevelChanged();

    // Restarts the status listener, then replays the latest status and every later one. Fails
    // before the first set-up.
    CoreStream<CoreStatus> watchStatus();
    // Restarts the log listener, then replays the log buffer on every change. Ends at once
    // before the first set-up.
    CoreStream<CoreLogView> watchLogs();
    // The first group of each list on the outbounds stream (none, a null pointer, for an empty
    // list), shared and never copied on the main thread (`CoreClient::firstOutboundGroup`). Ends
    // at once before the first set-up.
    CoreStream<std::shared_ptr<const tcore::OutboundGroup>> watchGroup();
    // The cached main groups at once, then each list of the main-outbounds stream. Ends at once
    // before the first set-up.
    CoreStream<std::vector<tcore::OutboundGroup>> watchActiveGroups();

    // The running stream listeners.
    const CoreListenerRegistry& listeners() const { return _listeners; }
    const CoreStatus& currentStatus() const { return _status->current(); }
    // Follows the published statuses (the latest at once, if any) without touching the core's
    // status listener.
    state::Subscription listenStatus(std::function<void(const CoreStatus&)> onStatus) {
        return _status->listen(std::move(onStatus));
    }
    const CoreInterfaceDesktop& coreInterface() const { return *_coreInterface; }
    CoreLogView logBuffer() const { return _logs->messages(); }

private:

    explicit TavrikCoreService(Deps deps);

    QCoro::Task<SetupOutcome> runSetup();
    // What an operation that needs a client raises before a successful set-up.
    ErrorObject notSetUp() const;
    // Reads the log level; throws when it cannot be read.
    void startLogListener(const QString& clientName, const std::shared_ptr<CoreClient>& client);
    void restartLogListeners();
    // What the core's answer to a Start call means for the status, the restart signal and the
    // start's outcome.
    std::expected<void, CoreError<ConnectionFailure>> startAnswered(const GrpcResult<tcore::CoreInfoResponse>& reply);
    // Asks the foreign-VPN guard; what it found, or the raised error that ends the start.
    QCoro::Task<std::expected<std::optional<ZarvoForeignVpnInfo>, ErrorObject>> preflight();

    Deps _deps;
    log::Logger _log;
    std::unique_ptr<CoreInterfaceDesktop> _coreInterface;
    CoreListenerRegistry _listeners;
    std::shared_ptr<CoreStatusTracker> _status;
    std::shared_ptr<CoreLogTap> _logs;
    CoreRestartRaiser _restartSignal;
    std::vector<tcore::OutboundGroup> _activeGroupsCache;
    // The set-up that is running, which later set-ups join.
    std::optional<state::OneShot<SetupOutcome>> _pendingSetup;
    std::optional<CoreSetupFailure> _setupFailure;
};

}  // namespace zarvo
