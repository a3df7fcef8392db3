#include "tavrikcore/tavrik_core_service.h"

#include "core/directories/app_directories.h"
#include "core/model/foreign_vpn.h"
#include "core/preferences/debug_mode_notifier.h"
#include "singbox/options/config_options.h"
#include "tavrikcore/core_interface/core_interface_wrapper.h"
#include "tavrikcore/init_signal.h"
#include "core/notification/notice_services.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <coroutine>
#include <stdexcept>

namespace zarvo {

namespace {

using ConnectionError = CoreError<ConnectionFailure>;
using TextError = CoreError<QString>;

QString nameOf(tcore::MessageType type) { return QString::fromStdString(tcore::MessageType_Name(type)); }
QString nameOf(tcommon::ResponseCode code) { return QString::fromStdString(tcommon::ResponseCode_Name(code)); }

// "<ENUM NAME> <message>", the form of the core's refusals.
template <class Enum>
QString refusal(Enum value, const std::string& message) {
    return nameOf(value) + QLatin1Char(' ') + QString::fromStdString(message);
}

// The error's message, or the prefix followed by the whole error when it has none.
QString messageOr(const GrpcError& error, const QString& prefix) {
    return error.message.isEmpty() ? prefix + error.toString() : error.message;
}

// The text form of a list, as "[a, b]".
QString listText(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

tcore::LogLevel coreLevelOf(LogLevel level) {
    switch (level) {
    case LogLevel::trace: return tcore::TRACE;
    case LogLevel::debug: return tcore::DEBUG;
    case LogLevel::info: return tcore::INFO;
    case LogLevel::warn: return tcore::WARNING;
    case LogLevel::error: return tcore::ERROR;
    case LogLevel::fatal:
    case LogLevel::panic: return tcore::FATAL;
    }
    return tcore::WARNING;
}

log::Level appLevelOf(tcore::LogLevel level) {
    switch (level) {
    case tcore::DEBUG: return log::Level::Debug;
    case tcore::WARNING: return log::Level::Warning;
    case tcore::ERROR:
    case tcore::FATAL: return log::Level::Error;
    default: return log::Level::Info;  // TRACE, INFO, and a level this build does not know
    }
}

// Keeps a gRPC stream running for as long as a copy of it lives in a subscription's closure.
state::Subscription holding(StreamSubscription stream) {
    auto held = std::make_shared<StreamSubscription>(std::move(stream));
    return state::Subscription([held] { held->cancel(); });
}

}  // namespace

// A set-up that is running: later set-ups wait for its outcome instead of starting another.
struct TavrikCoreService::PendingSetup {
    std::optional<std::expected<void, QString>> outcome;
    std::vector<std::coroutine_handle<>> waiters;

    // Suspends a joining set-up until the run has its outcome.
    struct Join {
        std::shared_ptr<PendingSetup> run;
        bool await_ready() const noexcept { return run->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { run->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    // Wakes the joined set-ups on the next turn of the event loop, never inside the finishing one.
    void finish(std::expected<void, QString> result) {
        outcome = std::move(result);
        for (auto waiter : std::exchange(waiters, {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }
};

TavrikCoreService::TavrikCoreService(state::Container& container, Options options)
    : _container(&container),
      _options(std::move(options)),
      _coreInterface(getCoreInterface(_options.coreInterface)),
      _log(logger()) {}

std::shared_ptr<TavrikCoreService> TavrikCoreService::create(state::Container& container, Options options) {
    return std::shared_ptr<TavrikCoreService>(new TavrikCoreService(container, std::move(options)));
}

template <class P>
auto TavrikCoreService::read(const P& provider) -> decltype(auto) {
    if (!_container) throw std::runtime_error("the core service outlived its container");
    return _container->read(provider);
}

// ---- set-up ------------------------------------------------------------------------------------

QCoro::Task<> TavrikCoreService::init() {
    auto self = shared_from_this();
    const auto outcome = co_await setup();
    if (!outcome) {
        _log.error(outcome.error());
        _statusSubject.add(CoreStatus::stopped());
        try {
            read(toastServiceProvider)->showErrorToast(outcome.error());
        } catch (...) {
            _log.warning(QStringLiteral("failed to show notification"), std::current_exception());
        }
        co_return;
    }
    _log.info(QStringLiteral("Tavrik-core setup done"));
    raiseRestartSignal();
}

QCoro::Task<std::expected<void, QString>> TavrikCoreService::setup() {
    auto self = shared_from_this();
    if (auto running = _pendingSetup) {
        PendingSetup::Join join{running};
        co_await join;
        // A copy: QCoro's co_return moves from a non-const lvalue, and other joiners read it too.
        auto outcome = *running->outcome;
        co_return outcome;
    }
    auto pending = std::make_shared<PendingSetup>();
    _pendingSetup = pending;
    auto outcome = co_await runSetup();
    if (_pendingSetup == pending) _pendingSetup.reset();
    pending->finish(outcome);
    co_return outcome;
}

QCoro::Task<std::expected<void, QString>> TavrikCoreService::runSetup() {
    try {
        const AppDirectories directories = read(appDirectoriesProvider).requireValue();
        const bool debug = read(debugModeNotifierProvider);
        CoreDirectories coreDirectories{directories.baseDir, directories.workingDir, directories.tempDir};
        const auto outcome = co_await _coreInterface->setup(std::move(coreDirectories), debug);
        if (!outcome) co_return std::unexpected(outcome.error().toString());
        if (!outcome->isEmpty()) co_return std::unexpected(*outcome);

        const auto fg = _coreInterface->fgClient();
        const auto bg = _coreInterface->bgClient();
        const auto single = _coreInterface->isSingleChannel();
        if (!fg || !bg || !single) co_return std::unexpected(QStringLiteral("the core's clients are not assigned"));
        startLogListener(QStringLiteral("fg"), *fg);
        if (!*single) startLogListener(QStringLiteral("bg"), *bg);
        _statusSubject.add(_currentStatus);
        startStatusListener(*bg);
        co_return std::expected<void, QString>();
    } catch (...) {
        co_return std::unexpected(ErrorObject::fromCurrentException().toString());
    }
}

// ---- options and configurations ----------------------------------------------------------------

QCoro::Task<CoreResult<void>> TavrikCoreService::changeOptions(SingboxConfigOption options) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("changing options"));
    tcore::ChangeTavrikSettingsRequest request;
    try {
        request.set_tavriksettingsjson(options.toJson().dump());
    } catch (...) {
        co_return std::unexpected(TextError::raised(ErrorObject::fromCurrentException()));
    }

    const auto fg = _coreInterface->fgClient();
    if (!fg) co_return std::unexpected(TextError::raised(ErrorObject(fg.error())));
    const auto reply = co_await (*fg)->changeTavrikSettings(request);
    if (reply) {
        if (reply->messagetype() != tcore::EMPTY)
            co_return std::unexpected(TextError::failure(refusal(reply->messagetype(), reply->message())));
    } else if (reply.error().is(grpc::StatusCode::UNAVAILABLE)) {
        _log.debug(QStringLiteral("foreground core is not started yet! ") + reply.error().toString());
    } else {
        co_return std::unexpected(TextError::raised(ErrorObject(reply.error())));
    }

    const QString skipped = QStringLiteral("background core changeTavrikSettings skipped: ");
    const auto bg = _coreInterface->bgClient();
    if (!bg) {
        _log.debug(skipped + bg.error().toString());
        co_return CoreResult<void>();
    }
    tcore::ChangeTavrikSettingsRequest again;
    again.set_tavriksettingsjson(options.toJson().dump());
    const auto bgReply = co_await (*bg)->changeTavrikSettings(std::move(again));
    if (!bgReply) _log.debug(skipped + bgReply.error().toString());
    co_return CoreResult<void>();
}

namespace {

// One Parse call on the foreground client: its reply, or the error it raised.
QCoro::Task<std::expected<tcore::ParseResponse, ErrorObject>> parseOnce(const CoreInterface& core,
                                                                        tcore::ParseRequest request) {
    const auto fg = core.fgClient();
    if (!fg) co_return std::unexpected(ErrorObject(fg.error()));
    auto reply = co_await (*fg)->parse(std::move(request));
    if (!reply) co_return std::unexpected(ErrorObject(reply.error()));
    co_return std::move(*reply);
}

CoreResult<void> judgeParse(const tcore::ParseResponse& reply) {
    if (reply.responsecode() != tcommon::OK)
        return std::unexpected(TextError::failure(refusal(reply.responsecode(), reply.message())));
    return {};
}

}  // namespace

QCoro::Task<CoreResult<void>> TavrikCoreService::validateConfigByPath(QString path, QString tempPath) {
    auto self = shared_from_this();
    tcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_temppath(tempPath.toStdString());
    request.set_debug(false);
    const auto first = co_await parseOnce(*_coreInterface, request);
    if (first) co_return judgeParse(*first);

    co_await setup();  // its outcome shows in the second attempt
    const auto second = co_await parseOnce(*_coreInterface, request);
    if (!second) co_return std::unexpected(TextError::raised(second.error()));
    co_return judgeParse(*second);
}

QCoro::Task<CoreResult<QString>> TavrikCoreService::generateFullConfigByPath(QString path) {
    auto self = shared_from_this();
    tcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_debug(false);
    const auto reply = co_await parseOnce(*_coreInterface, std::move(request));
    if (!reply) co_return std::unexpected(TextError::raised(reply.error()));
    if (reply->responsecode() != tcommon::OK)
        co_return std::unexpected(TextError::failure(refusal(reply->responsecode(), reply->message())));
    co_return QString::fromStdString(reply->content());
}

// ---- start, restart, stop ----------------------------------------------------------------------

QCoro::Task<std::expected<void, CoreError<ConnectionFailure>>> TavrikCoreService::start(QString path, QString name,
                                                                                         bool disableMemoryLimit) {
    auto self = shared_from_this();
    publishStatus(CoreStatus::starting());
    _log.debug(QStringLiteral("starting"));

    std::optional<ZarvoForeignVpnInfo> foreignVpn;
    try {
        auto guard = read(foreignVpnGuardProvider);
        foreignVpn = co_await guard->preflightBlock();
    } catch (...) {
        publishStatus(CoreStatus::stopped());
        co_return std::unexpected(ConnectionError::raised(ErrorObject::fromCurrentException()));
    }
    if (foreignVpn) {
        _log.warning(QStringLiteral("foreign VPN interfaces: ") + listText(foreignVpn->interfaces));
        lastForeignVpnMap() = QVariantMap{{QStringLiteral("active"), true},
                                          {QStringLiteral("apps"), QVariantList()},
                                          {QStringLiteral("interfaces"), QVariant(QStringList(foreignVpn->interfaces))}};
        publishStatus(CoreStatus::stopped());
        co_return std::unexpected(
            ConnectionError::failure(ConnectionFailure::unexpected(ErrorObject(ZarvoForeignVpnBlock{*foreignVpn}))));
    }

    const auto background = CoreStatus::fromCoreInfo(_coreInterface->setupBackground());
    if (background != CoreStatus::started()) {
        publishStatus(CoreStatus::stopped());
        auto failure = background.getCoreAlert();
        co_return std::unexpected(
            ConnectionError::failure(failure ? *failure : ConnectionFailure::unexpected(QStringLiteral("failed to start core"))));
    }

    const auto bg = _coreInterface->bgClient();
    const auto single = _coreInterface->isSingleChannel();
    if (!bg || !single) {
        publishStatus(CoreStatus::stopped());
        co_return std::unexpected(ConnectionError::raised(ErrorObject(bg ? single.error() : bg.error())));
    }
    if (!*single) {
        try {
            startLogListener(QStringLiteral("bg"), *bg);
        } catch (...) {
            _log.error(QStringLiteral("failed to start bg log listener"), std::current_exception());
        }
        startStatusListener(*bg);
    }

    tcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_configname(name.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    const auto reply = co_await (*bg)->start(std::move(request));
    if (!reply) {
        _log.error(QStringLiteral("failed to start bg core: ") + reply.error().toString());
        // Nothing runs: the interface must not stay on "connecting".
        publishStatus(CoreStatus::stopped());
        raiseRestartSignal();
        co_return std::unexpected(ConnectionError::failure(ConnectionFailure::unexpected(
            reply.error().is(grpc::StatusCode::UNAVAILABLE) ? QStringLiteral("background core is not started yet!")
                                                             : QStringLiteral("failed to start background core"))));
    }
    raiseRestartSignal();
    if (reply->messagetype() != tcore::EMPTY && reply->messagetype() != tcore::ALREADY_STARTED) {
        const QString text = QStringLiteral("failed to start core ") + refusal(reply->messagetype(), reply->message());
        const bool denied = QString::fromStdString(reply->message()).contains(QStringLiteral("denied"));
        const auto stopped =
            CoreStatus::stopped(denied ? CoreAlert::requestVPNPermission : CoreAlert::startFailed, text);
        publishStatus(stopped);
        co_return std::unexpected(ConnectionError::failure(*stopped.getCoreAlert()));
    }
    co_return std::expected<void, ConnectionError>();
}

QCoro::Task<CoreResult<void>> TavrikCoreService::restart(QString path, QString name, bool disableMemoryLimit) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("restarting"));
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return std::unexpected(TextError::raised(ErrorObject(bg.error())));
    tcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_configname(name.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    request.set_delaystart(true);
    const auto reply = co_await (*bg)->restart(std::move(request));
    if (!reply) {
        const auto& error = reply.error();
        _log.error(QStringLiteral("failed to restart bg core: ") + error.toString());
        const QString prefix = QStringLiteral("failed to restart core: ");
        // The core dropped the connection while it went down and came back: a success.
        if (error.is(grpc::StatusCode::UNKNOWN) && !error.message.contains(QStringLiteral("HTTP/2 error")))
            co_return std::unexpected(TextError::failure(messageOr(error, prefix)));
        // No core answered: nothing was restarted.
        if (error.is(grpc::StatusCode::UNAVAILABLE)) co_return std::unexpected(TextError::failure(messageOr(error, prefix)));
        co_return CoreResult<void>();
    }
    if (reply->messagetype() != tcore::EMPTY)
        co_return std::unexpected(TextError::failure(refusal(reply->messagetype(), reply->message())));
    co_return CoreResult<void>();
}

QCoro::Task<std::expected<void, QString>> TavrikCoreService::stop() {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("stopping"));
    const QString failed = QStringLiteral("failed to stop bg core: ");
    std::optional<QString> failure;
    if (const auto bg = _coreInterface->bgClient(); !bg) {
        _log.error(failed + bg.error().toString());
    } else {
        const auto reply = co_await (*bg)->stop(tcommon::Empty());
        if (!reply) {
            const auto& error = reply.error();
            if (error.is(grpc::StatusCode::UNKNOWN) && !error.message.contains(QStringLiteral("HTTP/2"))) {
                failure = messageOr(error, QStringLiteral("failed to stop core: "));
                _log.error(failed + error.toString());
            }
        }
    }
    _coreInterface->stop();
    publishStatus(CoreStatus::stopped());
    if (failure) co_return std::unexpected(*failure);
    co_return std::expected<void, QString>();
}

// ---- outbounds and the LAN address -------------------------------------------------------------

namespace {

// An outbound call's outcome: OK succeeds, another code is the failure, and an error (the call's,
// or a client read before the set-up) is logged after `failed` and raised.
template <class Reply>
CoreResult<void> outboundOutcome(const log::Logger& logger, const QString& failed, const Reply& reply) {
    if (!reply) {
        logger.error(failed + reply.error().toString());
        return std::unexpected(TextError::raised(ErrorObject(reply.error())));
    }
    if constexpr (requires { reply->code(); }) {
        if (reply->code() != tcommon::OK) return std::unexpected(TextError::failure(refusal(reply->code(), reply->message())));
    }
    return {};
}

}  // namespace

QCoro::Task<CoreResult<void>> TavrikCoreService::selectOutbound(QString groupTag, QString outboundTag) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("selecting outbound"));
    const QString failed = QStringLiteral("error selecting outbound: ");
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return outboundOutcome(_log, failed, bg);
    tcore::SelectOutboundRequest request;
    request.set_grouptag(groupTag.toStdString());
    request.set_outboundtag(outboundTag.toStdString());
    CallOptions limited;
    limited.timeout = _options.selectOutboundTimeout;
    const auto reply = co_await (*bg)->selectOutbound(std::move(request), limited);
    co_return outboundOutcome(_log, failed, reply);
}

QCoro::Task<CoreResult<void>> TavrikCoreService::urlTest(QString tag) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("url test"));
    const QString failed = QStringLiteral("error in url test: ");
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return outboundOutcome(_log, failed, bg);
    tcore::UrlTestRequest request;
    request.set_tag(tag.toStdString());
    const auto reply = co_await (*bg)->urlTest(std::move(request));
    co_return outboundOutcome(_log, failed, reply);
}

QCoro::Task<std::expected<tcore::LANIPResponse, QString>> TavrikCoreService::getLANIP() {
    auto self = shared_from_this();
    const QString failed = QStringLiteral("failed to get LAN IP: ");
    const auto fg = _coreInterface->fgClient();
    if (!fg) {
        _log.error(failed + fg.error().toString());
        co_return std::unexpected(fg.error().toString());
    }
    auto reply = co_await (*fg)->getLANIP(tcommon::Empty());
    if (!reply) {
        _log.error(failed + reply.error().toString());
        co_return std::unexpected(reply.error().toString());
    }
    co_return std::move(*reply);
}

void TavrikCoreService::clearLogs() {
    _log.debug(QStringLiteral("clearing logs"));
    _logBuffer.clear();
}

// ---- streams -----------------------------------------------------------------------------------

CoreStream<CoreStatus> TavrikCoreService::watchStatus() {
    auto self = shared_from_this();
    return CoreStream<CoreStatus>([self](StreamObserver<CoreStatus> observer) {
        const auto bg = self->_coreInterface->bgClient();
        if (!bg) return CoreStream<CoreStatus>::failed(ErrorObject(bg.error())).listen(std::move(observer));
        self->startStatusListener(*bg);
        return self->_statusSubject.listen([observer](const CoreStatus& status) {
            if (observer.onData) observer.onData(status);
        });
    });
}

CoreStream<CoreLogView> TavrikCoreService::watchLogs() {
    auto self = shared_from_this();
    return CoreStream<CoreLogView>([self](StreamObserver<CoreLogView> observer) {
        if (!self->_coreInterface->isInitialized()) {
            self->_log.debug(QStringLiteral("core is not initialized, returning empty log stream"));
            return CoreStream<CoreLogView>::empty().listen(std::move(observer));
        }
        try {
            self->restartLogListeners();
        } catch (...) {
            const auto error = ErrorObject::fromCurrentException();
            self->_log.error(QStringLiteral("error watching logs: ") + error.toString());
            return CoreStream<CoreLogView>::failed(error).listen(std::move(observer));
        }
        return self->_logBuffer.stream().listen([observer](const CoreLogView& messages) {
            if (observer.onData) observer.onData(messages);
        });
    });
}

CoreStream<std::optional<tcore::OutboundGroup>> TavrikCoreService::watchGroup() {
    using Group = std::optional<tcore::OutboundGroup>;
    auto self = shared_from_this();
    return CoreStream<Group>([self](StreamObserver<Group> observer) {
        self->_log.debug(QStringLiteral("watching group"));
        const auto bg = self->_coreInterface->bgClient();
        if (!self->_coreInterface->isInitialized() || !bg) {
            self->_log.debug(QStringLiteral("core is not initialized, returning empty group stream"));
            return CoreStream<Group>::empty().listen(std::move(observer));
        }
        StreamHandlers<tcore::OutboundGroupList> handlers;
        handlers.onData = [observer](const tcore::OutboundGroupList& list) {
            if (observer.onData) observer.onData(list.items_size() > 0 ? Group(list.items(0)) : Group());
        };
        handlers.onError = [self, observer](const GrpcError& error) {
            self->_log.error(QStringLiteral("error watching group: ") + error.toString());
            if (observer.onError) observer.onError(ErrorObject(error));
        };
        handlers.onDone = observer.onDone;
        return holding((*bg)->outboundsInfo(tcommon::Empty(), std::move(handlers)));
    });
}

CoreStream<std::vector<tcore::OutboundGroup>> TavrikCoreService::watchActiveGroups() {
    using Groups = std::vector<tcore::OutboundGroup>;
    auto self = shared_from_this();
    return CoreStream<Groups>([self](StreamObserver<Groups> observer) {
        self->_log.info(QStringLiteral("watching active groups"));
        const auto bg = self->_coreInterface->bgClient();
        if (!self->_coreInterface->isInitialized() || !bg) {
            self->_log.debug(QStringLiteral("core is not initialized, returning empty group stream"));
            return CoreStream<Groups>::empty().listen(std::move(observer));
        }
        if (observer.onData) observer.onData(self->_activeGroupsCache);
        StreamHandlers<tcore::OutboundGroupList> handlers;
        handlers.onData = [self, observer](const tcore::OutboundGroupList& list) {
            self->_activeGroupsCache = Groups(list.items().begin(), list.items().end());
            if (observer.onData) observer.onData(self->_activeGroupsCache);
        };
        handlers.onError = [self, observer](const GrpcError& error) {
            self->_log.error(QStringLiteral("error watching active groups: ") + error.toString());
            if (observer.onError) observer.onError(ErrorObject(error));
        };
        handlers.onDone = observer.onDone;
        return holding((*bg)->mainOutboundsInfo(tcommon::Empty(), std::move(handlers)));
    });
}

// ---- the listener registry ---------------------------------------------------------------------

void TavrikCoreService::listenSingle(const QString& key, const ListenerFactory& make, ListenerErrorHandler onError) {
    if (_listeners.contains(key)) stopListenSingle(key);
    const auto id = _nextListenerId++;
    _listeners[key] = Listener{id, std::nullopt};
    std::weak_ptr<TavrikCoreService> weak = weak_from_this();
    auto subscription = make([weak, key, id, onError](const ErrorObject& error) {
        auto self = weak.lock();
        if (!self) return;
        self->_log.error(QStringLiteral("Stream error: ") + error.toString());
        if (onError) onError(error);
        const auto found = self->_listeners.find(key);
        if (found == self->_listeners.end() || found->second.id != id) return;  // replaced meanwhile
        auto ended = std::move(found->second.subscription);
        self->_listeners.erase(found);
        if (ended) ended->close();
    });
    const auto found = _listeners.find(key);
    if (found != _listeners.end() && found->second.id == id)
        found->second.subscription = std::move(subscription);
    // Otherwise the stream failed while it was being made and the key is gone: the new
    // subscription closes here.
}

void TavrikCoreService::stopListenSingle(const QString& prefix) {
    QStringList keys;
    for (const auto& [key, listener] : _listeners)
        if (key.startsWith(prefix)) keys.append(key);
    for (const auto& key : keys) {
        const auto found = _listeners.find(key);
        if (found == _listeners.end()) continue;
        auto ended = std::move(found->second.subscription);
        _listeners.erase(found);
        if (ended) ended->close();
    }
}

QStringList TavrikCoreService::listenerKeys() const {
    QStringList keys;
    for (const auto& [key, listener] : _listeners) keys.append(key);
    return keys;
}

// ---- the status listener -----------------------------------------------------------------------

void TavrikCoreService::startStatusListener(const std::shared_ptr<CoreClient>& client) {
    std::weak_ptr<TavrikCoreService> weak = weak_from_this();
    listenSingle(
        QString::fromLatin1(kStatusListenerKey),
        [weak, client](const ListenerErrorHandler& streamError) {
            // Runs once, whether the listener was replaced, failed or was ended by the core.
            auto ended = std::make_shared<bool>(false);
            auto end = [weak, ended] {
                if (std::exchange(*ended, true)) return;
                if (auto self = weak.lock()) self->statusListenerEnded();
            };
            StreamHandlers<tcore::CoreInfoResponse> handlers;
            handlers.onData = [weak](const tcore::CoreInfoResponse& response) {
                if (auto self = weak.lock()) self->statusReceived(response);
            };
            handlers.onError = [streamError](const GrpcError& error) { streamError(ErrorObject(error)); };
            handlers.onDone = [weak, end] {
                end();
                if (auto self = weak.lock()) self->statusStreamDone();
            };
            auto held = std::make_shared<StreamSubscription>(client->coreInfoListener(tcommon::Empty(), std::move(handlers)));
            return state::Subscription([held, end] {
                held->cancel();
                end();
            });
        },
        [weak](const ErrorObject& error) {
            if (auto self = weak.lock()) self->statusStreamFailed(error);
        });
}

void TavrikCoreService::statusReceived(const tcore::CoreInfoResponse& response) {
    _log.debug(QStringLiteral("status"), QString::fromStdString(response.ShortDebugString()));
    publishStatus(CoreStatus::fromCoreInfo(response));
}

void TavrikCoreService::statusListenerEnded() {
    _log.error(QStringLiteral("status"), QStringLiteral("Canceld"));
    if (_currentStatus == CoreStatus::started()) _currentStatus = CoreStatus::stopped();
}

void TavrikCoreService::statusStreamDone() {
    _log.error(QStringLiteral("status"), QStringLiteral("done"));
    tcore::CoreInfoResponse last;
    last.set_corestate(tcore::STOPPED);
    publishStatus(CoreStatus::fromCoreInfo(last));
}

void TavrikCoreService::statusStreamFailed(const ErrorObject& error) {
    _log.error(QStringLiteral("Stream error in bgStatusListener: ") + error.toString());
    // Nothing reports the core's state any more: show it as stopped rather than leave the
    // interface on "connecting" or "connected".
    publishStatus(CoreStatus::stopped());
}

void TavrikCoreService::publishStatus(CoreStatus status) {
    _currentStatus = status;
    _statusSubject.add(std::move(status));
}

// ---- the log listeners -------------------------------------------------------------------------

void TavrikCoreService::startLogListener(const QString& clientName, const std::shared_ptr<CoreClient>& client) {
    tcore::LogRequest request;
    request.set_level(coreLevelOf(read(singbox::ConfigOptions::logLevel)));
    std::weak_ptr<TavrikCoreService> weak = weak_from_this();
    listenSingle(clientName + QStringLiteral("LogListener"), [weak, client, request](const ListenerErrorHandler& streamError) {
        StreamHandlers<tcore::LogMessage> handlers;
        handlers.onData = [weak](const tcore::LogMessage& message) {
            if (auto self = weak.lock()) self->logReceived(message);
        };
        handlers.onError = [streamError](const GrpcError& error) { streamError(ErrorObject(error)); };
        return holding(client->logListener(request, std::move(handlers)));
    });
}

void TavrikCoreService::restartLogListeners() {
    const auto fg = _coreInterface->fgClient();
    const auto bg = _coreInterface->bgClient();
    const auto single = _coreInterface->isSingleChannel();
    if (!fg) throw std::runtime_error(fg.error().toString().toStdString());
    if (!bg) throw std::runtime_error(bg.error().toString().toStdString());
    if (*single) {
        // One channel: a second listener would bring every core line into the buffer twice.
        stopListenSingle(QString::fromLatin1(kBgLogListenerKey));
    } else {
        startLogListener(QStringLiteral("bg"), *bg);
    }
    startLogListener(QStringLiteral("fg"), *fg);
}

void TavrikCoreService::logReceived(const tcore::LogMessage& message) {
    const QString text = QString::fromStdString(message.message());
    const auto level = appLevelOf(message.level());
    _logBuffer.add(message);
    for (const auto& line : text.split(QLatin1Char('\n'))) _log.log(level, line);
}

void TavrikCoreService::raiseRestartSignal() {
    try {
        if (!_container) return;
        _container->notifier(coreRestartSignalProvider)->restart();
    } catch (...) {
        _log.error(QStringLiteral("failed to raise the restart signal"), std::current_exception());
    }
}

}  // namespace zarvo
