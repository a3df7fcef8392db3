/*
 * Runs the core for the application: it sets the core up, hands it options and configurations,
 * starts, restarts and stops it, and offers its status, logs and outbound groups as streams. Calls
 * go through the foreground and background clients held by the core interface, so a method reads
 * its client first and reports an error when there is none. The status tracker, the log tap and
 * the listener registry are shared by set-up, start and the watch methods. Expected refusals are
 * returned as failures, while broken calls and exceptions are mostly returned as raised errors.
 */
#include "tavrikcore/tavrik_core_service.h"

#include "tavrikcore/core_interface/core_interface_wrapper.h"

#include <QCoreApplication>

#include <stdexcept>

namespace zarvo {

namespace {

using ConnectionError = CoreError<ConnectionFailure>;
using TextError = CoreError<QString>;

// The two overloads let refusal take either enumeration. A number the enumeration lacks gives an
// empty name, so the refusal then begins with its space.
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

}  // namespace

// The later members read `_deps` and not the parameter, which has been moved from. Members are
// initialized in the order the class declares them, so `_deps` and `_log` must be declared before
// the members that use them.
TavrikCoreService::TavrikCoreService(Deps deps)
    : _deps(std::move(deps)),
      _log(logger()),
      _coreInterface(getCoreInterface(_deps.options.coreInterface)),
      _listeners(_log),
      _status(std::make_shared<CoreStatusTracker>(_log)),
      _logs(std::make_shared<CoreLogTap>(_log)),
      _restartSignal(_deps.raiseRestartSignal, _log) {}

// The coroutines and streams call shared_from_this, which needs an object owned by a shared
// pointer, so a service has to be made this way and not on the stack.
std::shared_ptr<TavrikCoreService> TavrikCoreService::create(Deps deps) {
    return std::shared_ptr<TavrikCoreService>(new TavrikCoreService(std::move(deps)));
}

// ---- set-up ------------------------------------------------------------------------------------

QCoro::Task<TavrikCoreService::SetupOutcome> TavrikCoreService::init() {
    // Keeps the service alive while the set-up is awaited, even if the caller lets go of it
    // meanwhile. The other coroutines that take `self` do it for the same reason.
    auto self = shared_from_this();
    auto setting = setup();
    auto outcome = co_await setting;
    if (!outcome) {
        _log.error(outcome.error().detail);
        _status->announce(CoreStatus::stopped());
        co_return outcome;
    }
    _log.info(QStringLiteral("Tavrik-core setup done"));
    // Raised only after a success, when the clients are assigned, so holders that subscribe again
    // find a client to use. The set-up that validateConfigByPath runs goes straight to setup and
    // does not raise it.
    _restartSignal.raise();
    co_return outcome;
}

// Joins overlapping callers into one run. The first caller puts a one-shot slot into
// `_pendingSetup`, does the work and fills the slot; a caller that arrives before then awaits a
// copy of the same slot and gets the same outcome.
QCoro::Task<TavrikCoreService::SetupOutcome> TavrikCoreService::setup() {
    auto self = shared_from_this();
    if (_pendingSetup) {
        // A set-up is running: wait for its outcome instead of starting another.
        const state::OneShot<SetupOutcome> running = *_pendingSetup;
        // A copy: QCoro's co_return moves from a non-const lvalue, and other joiners read it too.
        auto outcome = co_await running;
        co_return outcome;
    }
    const state::OneShot<SetupOutcome> pending;
    // Stored before runSetup is called and with no suspension since the check above, so a second
    // caller finds the slot and cannot start a run of its own.
    _pendingSetup = pending;
    auto run = runSetup();
    auto outcome = co_await run;
    // The slot is removed and the failure recorded before the waiters get the outcome. A waiter
    // that calls setup again then starts a new run, and notSetUp already tells the result of this
    // one.
    _pendingSetup.reset();
    _setupFailure = outcome ? std::nullopt : std::optional<CoreSetupFailure>(outcome.error());
    pending.set(outcome);
    co_return outcome;
}

// Brings the ways a set-up can fail into one CoreSetupFailure: an error from the interface, a
// non-empty text, which is the core's refusal, a client that is missing afterwards, or an
// exception. The log and status streams are followed only once the clients are known to be there.
QCoro::Task<TavrikCoreService::SetupOutcome> TavrikCoreService::runSetup() {
    try {
        CoreDirectories directories = _deps.directories();
        const bool debug = _deps.debugMode();
        auto setting = _coreInterface->setup(std::move(directories), debug);
        const auto outcome = co_await setting;
        if (!outcome) co_return std::unexpected(CoreSetupFailure::of(outcome.error()));
        if (!outcome->isEmpty()) co_return std::unexpected(CoreSetupFailure::refused(*outcome));

        const auto fg = _coreInterface->fgClient();
        const auto bg = _coreInterface->bgClient();
        const auto single = _coreInterface->isSingleChannel();
        if (!fg || !bg || !single)
            co_return std::unexpected(CoreSetupFailure::refused(QStringLiteral("the core's clients are not assigned")));
        startLogListener(QStringLiteral("fg"), *fg);
        // On a single channel the fg listener already brings the core's lines, so a second one
        // would double them.
        if (!*single) startLogListener(QStringLiteral("bg"), *bg);
        _status->announce(_status->current());
        _status->follow(_listeners, *bg);
        co_return SetupOutcome();
    } catch (...) {
        co_return std::unexpected(CoreSetupFailure::refused(ErrorObject::fromCurrentException().toString()));
    }
}

// Gives the reason the last set-up failed. The general text serves when no set-up has finished yet
// and also after one that succeeded, because setup clears the stored failure then.
ErrorObject TavrikCoreService::notSetUp() const {
    return ErrorObject(_setupFailure.value_or(CoreSetupFailure::refused(QStringLiteral("the core is not set up yet"))));
}

// ---- options and configurations ----------------------------------------------------------------

QCoro::Task<CoreResult<void>> TavrikCoreService::changeOptions(SingboxConfigOption options) {
    // Sends the options to the foreground core first and then to the background core. Only the
    // foreground decides about failure: its refusal or error ends the method before the background
    // is asked. Whatever comes of the background call, the result is a success.
    auto self = shared_from_this();
    _log.debug(QStringLiteral("changing options"));
    tcore::ChangeTavrikSettingsRequest request;
    // Writing the options as JSON can throw, and this turns the exception into an error result.
    try {
        request.set_tavriksettingsjson(options.toJson().dump());
    } catch (...) {
        co_return std::unexpected(TextError::raised(ErrorObject::fromCurrentException()));
    }

    const auto fg = _coreInterface->fgClient();
    if (!fg) co_return std::unexpected(TextError::raised(notSetUp()));
    auto call = (*fg)->changeTavrikSettings(request);
    const auto reply = co_await call;
    if (reply) {
        if (reply->messagetype() != tcore::EMPTY)
            co_return std::unexpected(TextError::failure(refusal(reply->messagetype(), reply->message())));
    } else if (reply.error().is(grpc::StatusCode::UNAVAILABLE)) {
        // A foreground core that does not run yet is no failure, so the method goes on to the
        // background core.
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
    auto bgCall = (*bg)->changeTavrikSettings(std::move(again));
    const auto bgReply = co_await bgCall;
    if (!bgReply) _log.debug(skipped + bgReply.error().toString());
    co_return CoreResult<void>();
}

namespace {

// A Parse call that got no answer; only a core that could not be reached is worth a new set-up.
struct ParseFailure {
    ErrorObject error;
    // Set when the client is missing or the call ends with UNAVAILABLE. validateConfigByPath makes
    // its second attempt only when this is true.
    bool coreUnreachable = false;
};

// One Parse call on the foreground client: its reply, or why there was none.
// `notSetUp` is what a call before a successful set-up raises.
QCoro::Task<std::expected<tcore::ParseResponse, ParseFailure>> parseOnce(const CoreInterface& core,
                                                                         tcore::ParseRequest request,
                                                                         ErrorObject notSetUp) {
    // The local copy shares ownership of the client, so the client outlasts the awaited call even
    // if the interface lets go of it meanwhile.
    const auto fg = core.fgClient();
    if (!fg) co_return std::unexpected(ParseFailure{std::move(notSetUp), true});
    auto call = (*fg)->parse(std::move(request));
    auto reply = co_await call;
    if (!reply)
        co_return std::unexpected(
            ParseFailure{ErrorObject(reply.error()), reply.error().is(grpc::StatusCode::UNAVAILABLE)});
    co_return std::move(*reply);
}

// A call can succeed while the core refuses the configuration, and only the response code tells
// the two apart. A refusal is returned as a failure with the core's own message, not as a raised
// error.
CoreResult<void> judgeParse(const tcore::ParseResponse& reply) {
    if (reply.responsecode() != tcommon::OK)
        return std::unexpected(TextError::failure(refusal(reply.responsecode(), reply.message())));
    return {};
}

}  // namespace

QCoro::Task<CoreResult<void>> TavrikCoreService::validateConfigByPath(QString path, QString tempPath) {
    // Asks the core to parse the file, and when the core could not be reached, sets it up and asks
    // once more. There is no third attempt: whatever the second gives is the result.
    auto self = shared_from_this();
    tcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_temppath(tempPath.toStdString());
    request.set_debug(false);
    // The request is passed as a copy because the second attempt may need it again.
    auto firstCall = parseOnce(*_coreInterface, request, notSetUp());
    const auto first = co_await firstCall;
    if (first) co_return judgeParse(*first);
    // A core that answered with an error has refused the content; setting it up again cannot help.
    if (!first.error().coreUnreachable) co_return std::unexpected(TextError::raised(first.error().error));

    auto setting = setup();
    co_await setting;  // its outcome shows in the second attempt
    // notSetUp is called afresh here, so if the new set-up failed too, the error carries that
    // failure and not the one from before.
    auto secondCall = parseOnce(*_coreInterface, request, notSetUp());
    const auto second = co_await secondCall;
    if (!second) co_return std::unexpected(TextError::raised(second.error().error));
    co_return judgeParse(*second);
}

QCoro::Task<CoreResult<QString>> TavrikCoreService::generateFullConfigByPath(QString path) {
    // Makes a single attempt: unlike validateConfigByPath, it reports an unreachable core at once
    // and does not set it up again.
    auto self = shared_from_this();
    tcore::ParseRequest request;
    request.set_configpath(path.toStdString());
    request.set_debug(false);
    auto call = parseOnce(*_coreInterface, std::move(request), notSetUp());
    const auto reply = co_await call;
    if (!reply) co_return std::unexpected(TextError::raised(reply.error().error));
    if (reply->responsecode() != tcommon::OK)
        co_return std::unexpected(TextError::failure(refusal(reply->responsecode(), reply->message())));
    co_return QString::fromStdString(reply->content());
}

// ---- start, restart, stop ----------------------------------------------------------------------

QCoro::Task<std::expected<void, CoreError<ConnectionFailure>>> TavrikCoreService::start(QString path, QString name,
                                                                                         bool disableMemoryLimit) {
    // Goes through fixed steps: publish the starting status, ask the foreign VPN guard, bring up
    // the background core, read its client, follow its streams and send the start request. Each
    // early return publishes the stopped status first, because nothing later would take back the
    // starting one.
    auto self = shared_from_this();
    _status->publish(CoreStatus::starting());
    _log.debug(QStringLiteral("starting"));

    auto preflighting = preflight();
    const auto preflightOutcome = co_await preflighting;
    // The check has three outcomes: an error means the check itself broke and is raised, an empty
    // optional lets the start go on, and a value means a foreign VPN was found, which blocks the
    // start.
    if (!preflightOutcome) {
        _status->publish(CoreStatus::stopped());
        co_return std::unexpected(ConnectionError::raised(preflightOutcome.error()));
    }
    if (const auto& foreignVpn = *preflightOutcome) {
        _log.warning(QStringLiteral("foreign VPN interfaces: ") + listText(foreignVpn->interfaces));
        _status->publish(CoreStatus::stopped());
        // What the guard found travels with the failure.
        co_return std::unexpected(
            ConnectionError::failure(ConnectionFailure::unexpected(ErrorObject(ZarvoForeignVpnBlock{*foreignVpn}))));
    }

    // Any status other than started ends the attempt before a request is sent. The reason is the
    // status's own alert if it has one, and a general text if not.
    const auto background = CoreStatus::fromCoreInfo(_coreInterface->setupBackground());
    if (background != CoreStatus::started()) {
        _status->publish(CoreStatus::stopped());
        auto failure = background.getCoreAlert();
        co_return std::unexpected(
            ConnectionError::failure(failure ? *failure : ConnectionFailure::unexpected(QStringLiteral("failed to start core"))));
    }

    const auto bg = _coreInterface->bgClient();
    const auto single = _coreInterface->isSingleChannel();
    if (!bg || !single) {
        _status->publish(CoreStatus::stopped());
        // The error of `single` may be read only when `bg` holds a client, because only then is it
        // certain that `single` is the one that failed.
        co_return std::unexpected(ConnectionError::raised(bg ? ErrorObject(single.error()) : notSetUp()));
    }
    // With separate channels the background client's streams are followed before the start request
    // goes out, so they are already in place when the core begins to start. On a single channel
    // runSetup has done this.
    if (!*single) {
        // Logs are not needed for the connection, so a listener that cannot be started is logged
        // and the start goes on.
        try {
            startLogListener(QStringLiteral("bg"), *bg);
        } catch (...) {
            _log.error(QStringLiteral("failed to start bg log listener"), std::current_exception());
        }
        _status->follow(_listeners, *bg);
    }

    tcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_configname(name.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    auto call = (*bg)->start(std::move(request));
    const auto reply = co_await call;
    co_return startAnswered(reply);
}

std::expected<void, CoreError<ConnectionFailure>> TavrikCoreService::startAnswered(
    const GrpcResult<tcore::CoreInfoResponse>& reply) {
    // No answer came. The caller gets one of two fixed texts, depending on whether the status was
    // UNAVAILABLE, and the details of the gRPC error go to the log only.
    if (!reply) {
        _log.error(QStringLiteral("failed to start bg core: ") + reply.error().toString());
        // Nothing runs: the interface must not stay on "connecting".
        _status->publish(CoreStatus::stopped());
        _restartSignal.raise();
        return std::unexpected(ConnectionError::failure(ConnectionFailure::unexpected(
            reply.error().is(grpc::StatusCode::UNAVAILABLE) ? QStringLiteral("background core is not started yet!")
                                                             : QStringLiteral("failed to start background core"))));
    }
    // An answer, even a refusal, shows that the core was reached, so the signal is raised before
    // the answer is judged.
    _restartSignal.raise();
    // ALREADY_STARTED counts as a success like EMPTY, so starting a running core is no error. On
    // success no status is published here; that is left to the status stream being followed.
    if (reply->messagetype() != tcore::EMPTY && reply->messagetype() != tcore::ALREADY_STARTED) {
        const QString text = QStringLiteral("failed to start core ") + refusal(reply->messagetype(), reply->message());
        // The message text alone decides between the two alerts, and the match is case-sensitive:
        // "permission denied" leads to requestVPNPermission, while "Denied" leads to startFailed.
        const bool denied = QString::fromStdString(reply->message()).contains(QStringLiteral("denied"));
        const auto stopped =
            CoreStatus::stopped(denied ? CoreAlert::requestVPNPermission : CoreAlert::startFailed, text);
        _status->publish(stopped);
        // The failure is taken from the status just published, so the caller and the status
        // watchers get the same reason.
        return std::unexpected(ConnectionError::failure(*stopped.getCoreAlert()));
    }
    return {};
}

QCoro::Task<std::expected<std::optional<ZarvoForeignVpnInfo>, ErrorObject>> TavrikCoreService::preflight() {
    const auto guard = _deps.foreignVpnGuard;
    if (!guard) co_return std::optional<ZarvoForeignVpnInfo>();  // no guard finds nothing
    // An exception from the guard becomes an error value, so start can still publish the stopped
    // status before it returns.
    try {
        auto checking = guard->preflightBlock();
        auto found = co_await checking;
        co_return found;
    } catch (...) {
        co_return std::unexpected(ErrorObject::fromCurrentException());
    }
}

QCoro::Task<CoreResult<void>> TavrikCoreService::restart(QString path, QString name, bool disableMemoryLimit) {
    // Works on the background client alone. Unlike start, it does not ask the foreign VPN guard,
    // publish a status or raise the restart signal.
    auto self = shared_from_this();
    _log.debug(QStringLiteral("restarting"));
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return std::unexpected(TextError::raised(notSetUp()));
    tcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_configname(name.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    request.set_delaystart(true);
    auto call = (*bg)->restart(std::move(request));
    const auto reply = co_await call;
    if (!reply) {
        const auto& error = reply.error();
        _log.error(QStringLiteral("failed to restart bg core: ") + error.toString());
        const QString prefix = QStringLiteral("failed to restart core: ");
        // The core dropped the connection while it went down and came back: a success.
        if (error.is(grpc::StatusCode::UNKNOWN) && !error.message.contains(QStringLiteral("HTTP/2 error")))
            co_return std::unexpected(TextError::failure(messageOr(error, prefix)));
        // No core answered: nothing was restarted.
        if (error.is(grpc::StatusCode::UNAVAILABLE)) co_return std::unexpected(TextError::failure(messageOr(error, prefix)));
        // Reached by UNKNOWN with "HTTP/2 error" in its message and by codes other than UNKNOWN
        // and UNAVAILABLE, for example CANCELLED. These errors are logged above but reported as a
        // success.
        co_return CoreResult<void>();
    }
    if (reply->messagetype() != tcore::EMPTY)
        co_return std::unexpected(TextError::failure(refusal(reply->messagetype(), reply->message())));
    co_return CoreResult<void>();
}

QCoro::Task<std::expected<void, QString>> TavrikCoreService::stop() {
    // The request to the core is only the first part of stopping. Whether it works or not, the
    // interface is stopped and the stopped status published, and a failure worth reporting is kept
    // in `failure` until both are done.
    auto self = shared_from_this();
    _log.debug(QStringLiteral("stopping"));
    const QString failed = QStringLiteral("failed to stop bg core: ");
    std::optional<QString> failure;
    // Without a client there is no core to ask. This is logged, but it does not make the stop
    // fail.
    if (const auto bg = _coreInterface->bgClient(); !bg) {
        _log.error(failed + bg.error().toString());
    } else {
        auto call = (*bg)->stop(tcommon::Empty());
        const auto reply = co_await call;
        if (!reply) {
            const auto& error = reply.error();
            // Only UNKNOWN without "HTTP/2" in its message is a failure. A core that goes down can
            // cut the connection before its answer arrives, so other errors, UNAVAILABLE among
            // them, count as stopped and are not logged.
            if (error.is(grpc::StatusCode::UNKNOWN) && !error.message.contains(QStringLiteral("HTTP/2"))) {
                failure = messageOr(error, QStringLiteral("failed to stop core: "));
                _log.error(failed + error.toString());
            }
        }
    }
    // This has to follow the request above, which goes through a client of the same interface.
    _coreInterface->stop();
    _status->publish(CoreStatus::stopped());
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
    // A reply type without code() is a success as soon as it arrives. The test is made when the
    // template is compiled, so one function serves both kinds of reply.
    if constexpr (requires { reply->code(); }) {
        if (reply->code() != tcommon::OK) return std::unexpected(TextError::failure(refusal(reply->code(), reply->message())));
    }
    return {};
}

// An outbound call before a successful set-up: the unassigned client is logged, the set-up's
// failure raised.
CoreResult<void> notSetUpOutcome(const log::Logger& logger, const QString& failed, const CoreInterfaceError& unassigned,
                                 ErrorObject notSetUp) {
    logger.error(failed + unassigned.toString());
    return std::unexpected(TextError::raised(std::move(notSetUp)));
}

}  // namespace

QCoro::Task<CoreResult<void>> TavrikCoreService::selectOutbound(QString groupTag, QString outboundTag) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("selecting outbound"));
    const QString failed = QStringLiteral("error selecting outbound: ");
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return notSetUpOutcome(_log, failed, bg.error(), notSetUp());
    tcore::SelectOutboundRequest request;
    request.set_grouptag(groupTag.toStdString());
    request.set_outboundtag(outboundTag.toStdString());
    // The limit comes from the service's options. A core that does not answer in time makes the
    // call end with an error, which outboundOutcome logs and raises. urlTest passes no such limit.
    CallOptions limited;
    limited.timeout = _deps.options.selectOutboundTimeout;
    auto call = (*bg)->selectOutbound(std::move(request), limited);
    const auto reply = co_await call;
    co_return outboundOutcome(_log, failed, reply);
}

QCoro::Task<CoreResult<void>> TavrikCoreService::urlTest(QString tag) {
    auto self = shared_from_this();
    _log.debug(QStringLiteral("url test"));
    const QString failed = QStringLiteral("error in url test: ");
    const auto bg = _coreInterface->bgClient();
    if (!bg) co_return notSetUpOutcome(_log, failed, bg.error(), notSetUp());
    tcore::UrlTestRequest request;
    request.set_tag(tag.toStdString());
    auto call = (*bg)->urlTest(std::move(request));
    const auto reply = co_await call;
    co_return outboundOutcome(_log, failed, reply);
}

QCoro::Task<std::expected<tcore::LANIPResponse, QString>> TavrikCoreService::getLANIP() {
    // Uses the foreground client and gives errors as plain text. A missing client reports its own
    // error here, not the stored set-up failure that the outbound calls raise.
    auto self = shared_from_this();
    const QString failed = QStringLiteral("failed to get LAN IP: ");
    const auto fg = _coreInterface->fgClient();
    if (!fg) {
        _log.error(failed + fg.error().toString());
        co_return std::unexpected(fg.error().toString());
    }
    auto call = (*fg)->getLANIP(tcommon::Empty());
    // Not const, so that the message can be moved out in the return instead of being copied.
    auto reply = co_await call;
    if (!reply) {
        _log.error(failed + reply.error().toString());
        co_return std::unexpected(reply.error().toString());
    }
    co_return std::move(*reply);
}

void TavrikCoreService::clearLogs() {
    _log.debug(QStringLiteral("clearing logs"));
    _logs->clear();
}

// ---- streams -----------------------------------------------------------------------------------

CoreStream<CoreStatus> TavrikCoreService::watchStatus() {
    // The work sits in the function given to the stream, so the client is looked up when an
    // observer is passed in and not when this method is called. The function holds the service,
    // which therefore lives at least as long as the stream does.
    auto self = shared_from_this();
    return CoreStream<CoreStatus>([self](StreamObserver<CoreStatus> observer) {
        const auto bg = self->_coreInterface->bgClient();
        if (!bg) return CoreStream<CoreStatus>::failed(self->notSetUp()).listen(std::move(observer));
        // Following comes before listening, so the tracker has the background client as its source
        // when the observer joins.
        self->_status->follow(self->_listeners, *bg);
        // Only status values are passed on. A handler may be left empty, and the test keeps an
        // empty one from being called.
        return self->_status->listen([observer](const CoreStatus& status) {
            if (observer.onData) observer.onData(status);
        });
    });
}

CoreStream<CoreLogView> TavrikCoreService::watchLogs() {
    auto self = shared_from_this();
    return CoreStream<CoreLogView>([self](StreamObserver<CoreLogView> observer) {
        // Before the set-up the observer gets an empty stream, whereas watchStatus gives a failed
        // one in that case.
        if (!self->_coreInterface->isInitialized()) {
            self->_log.debug(QStringLiteral("core is not initialized, returning empty log stream"));
            return CoreStream<CoreLogView>::empty().listen(std::move(observer));
        }
        try {
            // Each new observer starts the log listeners again. A missing client makes this throw,
            // and the observer then gets a failed stream with that error.
            self->restartLogListeners();
        } catch (...) {
            const auto error = ErrorObject::fromCurrentException();
            self->_log.error(QStringLiteral("error watching logs: ") + error.toString());
            return CoreStream<CoreLogView>::failed(error).listen(std::move(observer));
        }
        return self->_logs->stream().listen([observer](const CoreLogView& messages) {
            if (observer.onData) observer.onData(messages);
        });
    });
}

CoreStream<std::shared_ptr<const tcore::OutboundGroup>> TavrikCoreService::watchGroup() {
    using Group = std::shared_ptr<const tcore::OutboundGroup>;
    auto self = shared_from_this();
    return CoreStream<Group>([self](StreamObserver<Group> observer) {
        self->_log.debug(QStringLiteral("watching group"));
        const auto bg = self->_coreInterface->bgClient();
        if (!self->_coreInterface->isInitialized() || !bg) {
            self->_log.debug(QStringLiteral("core is not initialized, returning empty group stream"));
            return CoreStream<Group>::empty().listen(std::move(observer));
        }
        // The handlers run after this function has returned, so they hold copies of the observer
        // and, for logging, of `self`. Errors are logged and wrapped before they are passed on.
        StreamHandlers<Group> handlers;
        handlers.onData = [observer](Group group) {
            if (observer.onData) observer.onData(std::move(group));
        };
        handlers.onError = [self, observer](const GrpcError& error) {
            self->_log.error(QStringLiteral("error watching group: ") + error.toString());
            if (observer.onError) observer.onError(ErrorObject(error));
        };
        handlers.onDone = observer.onDone;
        return holdingStream((*bg)->firstOutboundGroup(tcommon::Empty(), std::move(handlers)));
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
        // The groups of the last message go out at once, so a new observer does not have to wait
        // for the core. Until a first message has come, this is an empty list. The cache belongs
        // to the service and is shared between its observers.
        if (observer.onData) observer.onData(self->_activeGroupsCache);
        StreamHandlers<tcore::OutboundGroupList> handlers;
        // A message replaces the whole cache, so a group that is missing from it is gone. The
        // cache is updated before the observer is called and holds the same list that the observer
        // receives.
        handlers.onData = [self, observer](tcore::OutboundGroupList list) {
            // Moved out of the message, not copied.
            self->_activeGroupsCache = Groups(std::make_move_iterator(list.mutable_items()->begin()),
                                              std::make_move_iterator(list.mutable_items()->end()));
            if (observer.onData) observer.onData(self->_activeGroupsCache);
        };
        handlers.onError = [self, observer](const GrpcError& error) {
            self->_log.error(QStringLiteral("error watching active groups: ") + error.toString());
            if (observer.onError) observer.onError(ErrorObject(error));
        };
        handlers.onDone = observer.onDone;
        return holdingStream((*bg)->mainOutboundsInfo(tcommon::Empty(), std::move(handlers)));
    });
}

// ---- the log listeners -------------------------------------------------------------------------

void TavrikCoreService::startLogListener(const QString& clientName, const std::shared_ptr<CoreClient>& client) {
    // The log level is read anew on each call, so starting a listener again is enough to make a
    // changed level apply.
    _logs->follow(_listeners, clientName, client, _deps.logLevel());
}

void TavrikCoreService::logLevelChanged() {
    // Only listeners that are running are started again. A change before the set-up therefore does
    // nothing, and a bg listener left out on a single channel stays out.
    const QStringList running = _listeners.keys();
    const bool fgRunning = running.contains(QString::fromLatin1(kFgLogListenerKey));
    const bool bgRunning = running.contains(QString::fromLatin1(kBgLogListenerKey));
    if (!fgRunning && !bgRunning) return;
    _log.debug(QStringLiteral("log level changed, restarting log listeners"));
    try {
        // A client that is no longer there is passed over without an error, and the other listener
        // is still started again.
        if (const auto bg = _coreInterface->bgClient(); bgRunning && bg) startLogListener(QStringLiteral("bg"), *bg);
        if (const auto fg = _coreInterface->fgClient(); fgRunning && fg) startLogListener(QStringLiteral("fg"), *fg);
    } catch (...) {
        _log.error(QStringLiteral("failed to restart log listeners"), std::current_exception());
    }
}

void TavrikCoreService::restartLogListeners() {
    const auto fg = _coreInterface->fgClient();
    const auto bg = _coreInterface->bgClient();
    const auto single = _coreInterface->isSingleChannel();
    // Missing clients are thrown and not returned; watchLogs catches this. Both checks come before
    // a listener is touched, so a failure here leaves the running listeners as they were.
    if (!fg) throw std::runtime_error(fg.error().toString().toStdString());
    if (!bg) throw std::runtime_error(bg.error().toString().toStdString());
    if (*single) {
        // One channel: a second listener would bring every core line into the buffer twice.
        _listeners.stopListenSingle(QString::fromLatin1(kBgLogListenerKey));
    } else {
        startLogListener(QStringLiteral("bg"), *bg);
    }
    startLogListener(QStringLiteral("fg"), *fg);
}

}  // namespace zarvo
