/*
 * Runs the connection operations as coroutines on top of the core service. A connect goes through
 * setup(), finds the profile's file, then applyThen() sends the option document and starts the
 * core; a reconnect skips the set-up. Before sending, applySteps() merges the profile's overrides
 * and obtains the consents. Each public operation holds a shared pointer to the repository across
 * its waits, which also covers the private steps it awaits.
 */
#include "features/connection/data/connection_repository_impl.h"

#include "features/settings/data/config_option_repository.h"
#include "tavrikcore/tavrik_core_service.h"

namespace zarvo {

namespace {

ConnectionResult failed(ConnectionFailure failure) { return std::unexpected(std::move(failure)); }

// The failure of anything thrown on the way: a connection failure as it is, anything else unexpected.
ConnectionFailure fromCurrentException() {
    // Works only inside a catch block, where there is a current exception to read.
    const auto error = ErrorObject::fromCurrentException();
    if (const auto* failure = error.as<ConnectionFailure>()) return *failure;
    return ConnectionFailure::unexpected(error);
}

// A raised error of the core service is no answer: it becomes the unexpected failure it carries.
template <class F>
ConnectionFailure fromCore(const CoreError<F>& error) {
    // Checked first: the code below dereferences asFailure(), which relies on the error not being
    // a raised one.
    if (const auto* raised = error.asRaised()) return ConnectionFailure::unexpected(*raised);
    if constexpr (std::is_same_v<F, ConnectionFailure>)
        return *error.asFailure();
    else
        return ConnectionFailure::unexpected(*error.asFailure());
}

// Either position in the chain counts: with warp as unblocker and psiphon as extra security both
// modes are in use. With the chain off neither is, whatever modes are still set.
bool usesMode(const SingboxConfigOption& options, ChainMode mode) {
    return options.chainStatus != ChainStatus::off && (options.unblocker.mode == mode || options.extraSecurity.mode == mode);
}

}  // namespace

ConnectionRepositoryImpl::ConnectionRepositoryImpl(Deps deps) : _deps(std::move(deps)) {}

CoreStream<ConnectionStatus> ConnectionRepositoryImpl::watchConnectionStatus() {
    // Captured by value below, so the returned stream does not depend on the repository staying
    // alive.
    auto statuses = _deps.core->watchStatus();
    return CoreStream<ConnectionStatus>([statuses](StreamObserver<ConnectionStatus> observer) {
        StreamObserver<CoreStatus> mapped{
            [onData = observer.onData](const CoreStatus& status) {
                // An observer may come without a data callback, and calling an empty function
                // would throw.
                if (onData) onData(ConnectionStatus::fromCoreStatus(status));
            },
            observer.onError,
            observer.onDone,
        };
        return statuses.listen(std::move(mapped));
    });
}

QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::setup() {
    // Keeps the repository alive while the coroutine is suspended, even if its provider replaces
    // it meanwhile.
    auto self = shared_from_this();
    if (_initialized) co_return ConnectionResult();
    logger().debug(QStringLiteral("setting up singbox"));
    try {
        auto core = _deps.core;
        auto setting = core->setup();
        const auto outcome = co_await setting;
        if (!outcome) co_return failed(ConnectionFailure::unexpected(ErrorObject(outcome.error())));
    } catch (...) {
        co_return failed(fromCurrentException());
    }
    // Set only after success, so a refused or thrown set-up leaves the next call free to try
    // again.
    _initialized = true;
    co_return ConnectionResult();
}

// Each step runs only if the one before it succeeded: a failed set-up or a missing path returns
// before any option is sent.
QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::connect(ProfileEntity profile, bool disableMemoryLimit) {
    auto self = shared_from_this();
    auto setting = setup();
    const auto setUp = co_await setting;
    if (!setUp) co_return setUp;
    const auto path = _deps.paths.file(profile.id());
    if (!path) co_return failed(ConnectionFailure::unexpected(path.error()));
    // The path and name are copied into the function because it runs later, after the options have
    // been applied.
    auto starting = applyThen(profile, [core = _deps.core, path = *path, name = profile.name(),
                                        disableMemoryLimit] { return core->start(path, name, disableMemoryLimit); });
    co_return co_await starting;
}

QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::reconnect(ProfileEntity profile, bool disableMemoryLimit) {
    auto self = shared_from_this();
    // Resolved before the options are applied, so a profile without a usable path leaves the
    // core's options alone.
    const auto path = _deps.paths.file(profile.id());
    if (!path) co_return failed(ConnectionFailure::unexpected(path.error()));
    auto restarting = applyThen(profile, [core = _deps.core, path = *path, name = profile.name(),
                                          disableMemoryLimit] { return core->restart(path, name, disableMemoryLimit); });
    co_return co_await restarting;
}

// The core call is passed as a function, not as a started task, so that the core is not touched
// until the options step has succeeded.
template <class Run>
QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::applyThen(ProfileEntity profile, Run run) {
    auto applying = applyConfigOption(std::move(profile));
    const auto applied = co_await applying;
    if (!applied) co_return applied;
    auto running = run();
    const auto ran = co_await running;
    // Start and restart errors keep their own connection failure when they carry one; disconnect()
    // and setup() report theirs as unexpected.
    if (!ran) co_return failed(fromCore(ran.error()));
    co_return ConnectionResult();
}

QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::disconnect() {
    auto self = shared_from_this();
    auto core = _deps.core;
    auto stopping = core->stop();
    const auto stopped = co_await stopping;
    if (!stopped) co_return failed(ConnectionFailure::unexpected(stopped.error()));
    co_return ConnectionResult();
}

QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::applyConfigOption(ProfileEntity profile) {
    auto self = shared_from_this();
    // The wait has to stay inside the try block: what applySteps() throws, such as from a dialog
    // or consent function, surfaces there.
    try {
        auto applying = applySteps(std::move(profile));
        auto outcome = co_await applying;
        co_return outcome;
    } catch (...) {
        co_return failed(fromCurrentException());
    }
}

QCoro::Task<ConnectionResult> ConnectionRepositoryImpl::applySteps(ProfileEntity profile) {
    // The overrides are merged on each call, so a repeated connect uses the options as they stand
    // then.
    auto merged = _deps.options->fullOptionsOverrided(profile.profileOverride());
    if (!merged) co_return failed(ConnectionFailure::invalidConfigOption(std::nullopt, ErrorObject(merged.error())));
    const SingboxConfigOption options = std::move(*merged);

    // One consent after the other, never two dialogs at once. If warp is accepted and psiphon
    // refused, the warp consent stays stored while the whole operation fails.
    auto askingWarp = consented(options, ChainMode::warp);
    const bool warp = co_await askingWarp;
    if (!warp) co_return failed(ConnectionFailure::missingWarpLicense());
    auto askingPsiphon = consented(options, ChainMode::psiphon);
    const bool psiphon = co_await askingPsiphon;
    if (!psiphon) co_return failed(ConnectionFailure::missingPsiphonLicense());

    auto sending = send(options);
    // Yields no result to check: a refusal by the core still counts as success here, but something
    // thrown reaches the caller's catch.
    co_await sending;
    co_return ConnectionResult();
}

QCoro::Task<bool> ConnectionRepositoryImpl::consented(SingboxConfigOption options, ChainMode mode) {
    // Any mode other than warp selects psiphon; applySteps() passes just these two.
    const Consent& consent = mode == ChainMode::warp ? _deps.warp : _deps.psiphon;
    // The chain is tested first, so the stored consent is not even read when the mode is not used.
    if (!usesMode(options, mode) || consent.given()) co_return true;
    auto dialogs = _deps.dialogs();
    auto asking = mode == ChainMode::warp ? dialogs->showWarpLicense() : dialogs->showPsiphonLicense();
    const bool agreed = co_await asking;
    if (!agreed) co_return false;
    // Stored as soon as the user agrees, so a later failure to send or start does not bring the
    // question back.
    consent.give();
    co_return true;
}

QCoro::Task<> ConnectionRepositoryImpl::send(SingboxConfigOption options) {
    auto core = _deps.core;
    auto changing = core->changeOptions(options);
    const auto changed = co_await changing;
    if (!changed) {
        logger().warning(QStringLiteral("the core refused the options"), changed.error());
        co_return;
    }
    // Moved only now, after the core has answered, because the call above was given the same
    // document.
    _lastAppliedOptions = std::move(options);
}

}  // namespace zarvo
