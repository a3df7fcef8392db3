#pragma once

#include "core/logger/logger.h"
#include "core/model/connection_failure.h"
#include "core/state/container.h"
#include "core/state/value_stream.h"
#include "singbox/model/core_status.h"
#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/core_error.h"
#include "tavrikcore/core_interface/core_interface_desktop.h"
#include "tavrikcore/core_log_buffer.h"
#include "tavrikcore/core_stream.h"

#include "v2/tcore/core.pb.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

// The one way to the native core: sets it up, sends it the option document, has it validate and
// expand profile configurations, starts, restarts and stops it, selects and tests outbounds, and
// publishes its status (replaying the latest), its log (the 300 newest messages) and its outbound
// groups. Everything runs on the main thread; operations hold the service while they run.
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

    static constexpr const char* kStatusListenerKey = "bgStatusListener";
    static constexpr const char* kFgLogListenerKey = "fgLogListener";
    static constexpr const char* kBgLogListenerKey = "bgLogListener";

    // Reads the directories, the debug flag, the log level, the toast service, the foreign-VPN
    // guard and the restart signal from `container` when it needs them.
    static std::shared_ptr<TavrikCoreService> create(state::Container& container, Options options);

    // The start-up's and the resume's set-up: shows a failure in an error toast and publishes a
    // stopped status; raises the restart signal on success. Never fails.
    QCoro::Task<> init();
    // Sets the core up (or finds it serving), then starts the log and status listeners. A set-up
    // called while another runs joins that run and yields its outcome.
    QCoro::Task<std::expected<void, QString>> setup();
    QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options);
    // On any error of the first Parse call, sets up again and tries once more.
    QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath);
    // The full configuration text of a profile's file.
    QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path);
    QCoro::Task<std::expected<void, CoreError<ConnectionFailure>>> start(QString path, QString name,
                                                                         bool disableMemoryLimit);
    QCoro::Task<CoreResult<void>> restart(QString path, QString name, bool disableMemoryLimit);
    QCoro::Task<std::expected<void, QString>> stop();
    QCoro::Task<CoreResult<void>> selectOutbound(QString groupTag, QString outboundTag);
    QCoro::Task<CoreResult<void>> urlTest(QString tag);
    QCoro::Task<std::expected<tcore::LANIPResponse, QString>> getLANIP();
    // Empties the log buffer in place; publishes nothing.
    void clearLogs();

    // Restarts the status listener, then replays the latest status and every later one. Fails
    // before the first set-up.
    CoreStream<CoreStatus> watchStatus();
    // Restarts the log listener, then replays the log buffer on every change. Ends at once
    // before the first set-up.
    CoreStream<CoreLogView> watchLogs();
    // The first group of each list on the outbounds stream (none for an empty list). Ends at
    // once before the first set-up.
    CoreStream<std::optional<tcore::OutboundGroup>> watchGroup();
    // The cached main groups at once, then each list of the main-outbounds stream. Ends at once
    // before the first set-up.
    CoreStream<std::vector<tcore::OutboundGroup>> watchActiveGroups();

    // The listener registry: at most one running listener per key. A listener is made by a
    // function that opens its stream, reports a stream error through the handler it is given and
    // yields the subscription that keeps it running.
    using ListenerErrorHandler = std::function<void(const ErrorObject&)>;
    using ListenerFactory = std::function<state::Subscription(ListenerErrorHandler streamError)>;
    // Stops the key's listener, if any, then starts the new one. On a stream error: logs it,
    // calls `onError`, stops the listener and forgets the key.
    void listenSingle(const QString& key, const ListenerFactory& make, ListenerErrorHandler onError = {});
    // Stops and forgets every listener whose key begins with `prefix`.
    void stopListenSingle(const QString& prefix);
    QStringList listenerKeys() const;

    const CoreStatus& currentStatus() const { return _currentStatus; }
    // Follows the published statuses (the latest at once, if any) without touching the core's
    // status listener.
    state::Subscription listenStatus(std::function<void(const CoreStatus&)> onStatus) {
        return _statusSubject.listen(std::move(onStatus));
    }
    const CoreInterfaceDesktop& coreInterface() const { return *_coreInterface; }
    CoreLogView logBuffer() const { return _logBuffer.messages(); }

    // The container is going away: later reads of other entries fail instead of touching it.
    void detach() { _container = nullptr; }

private:
    struct PendingSetup;
    struct Listener {
        std::uint64_t id = 0;
        std::optional<state::Subscription> subscription;
    };

    TavrikCoreService(state::Container& container, Options options);

    template <class P>
    auto read(const P& provider) -> decltype(auto);

    QCoro::Task<std::expected<void, QString>> runSetup();
    void startStatusListener(const std::shared_ptr<CoreClient>& client);
    // Reads the log level preference; throws when it cannot be read.
    void startLogListener(const QString& clientName, const std::shared_ptr<CoreClient>& client);
    void restartLogListeners();
    void statusReceived(const tcore::CoreInfoResponse& response);
    void statusListenerEnded();
    void statusStreamDone();
    void statusStreamFailed(const ErrorObject& error);
    void logReceived(const tcore::LogMessage& message);
    void publishStatus(CoreStatus status);
    void raiseRestartSignal();

    state::Container* _container;
    Options _options;
    std::unique_ptr<CoreInterfaceDesktop> _coreInterface;
    CoreStatus _currentStatus = CoreStatus::stopped();
    state::ValueStream<CoreStatus> _statusSubject;
    std::map<QString, Listener> _listeners;
    std::uint64_t _nextListenerId = 1;
    std::vector<tcore::OutboundGroup> _activeGroupsCache;
    CoreLogBuffer _logBuffer;
    std::shared_ptr<PendingSetup> _pendingSetup;
    log::Logger _log;
};

}  // namespace zarvo
