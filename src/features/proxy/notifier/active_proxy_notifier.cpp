/*
 * Follows the core's active groups and publishes the first outbound of the first one as state,
 * with delay tests on request. `build` subscribes once the service runs, and `receive` turns each
 * report into a state: during `build` it parks the value for `build` to return, afterwards it sets
 * the state itself. `urlTest` goes through a throttler to the detached `runTest`. At the end, a
 * follower provider listens to the notifier so that it stays observed without a view.
 */
#include "features/proxy/notifier/active_proxy_notifier.h"

#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/proxy_haptics.h"
#include "utils/detached_task.h"

#include <stdexcept>

namespace zarvo {

state::AsyncError proxyAsyncError(const ProxyFailure& failure) {
    state::AsyncError error;
    // Wrapped in an `ErrorObject` so that `proxyFailureOf` can get the typed failure back; the
    // message alone would lose it.
    error.exception = std::make_exception_ptr(ErrorObject(failure));
    error.message = failure.toString();
    return error;
}

std::optional<ProxyFailure> proxyFailureOf(const state::AsyncError& error) {
    if (!error.exception) return std::nullopt;
    const auto* failure = ErrorObject::fromException(error.exception).as<ProxyFailure>();
    return failure ? std::optional<ProxyFailure>(*failure) : std::nullopt;
}

namespace {

using State = state::AsyncValue<tcore::OutboundInfo>;

State activeOutboundOf(const std::vector<tcore::OutboundGroup>& groups) {
    if (groups.empty()) return State::data(tcore::OutboundInfo());
    const auto& first = groups.front();
    // `items(0)` needs at least one item, so an empty group becomes an error state instead.
    if (first.items().empty())
        return State::error(state::AsyncError::fromException(std::make_exception_ptr(std::runtime_error("Bad state: No element"))));
    return State::data(first.items(0));
}

}  // namespace

State ActiveProxyNotifier::build(state::Ref& ref) {
    // Made once and kept across rebuilds, so a reconnect does not reset the interval between
    // tests.
    if (!_throttler) _throttler.emplace(kTestInterval, ref.container().scheduler());
    // A rebuild keeps the outbound shown before in its loading or error state.
    const bool rebuilt = std::exchange(_built, true);
    // `state()` is read just on a rebuild, as the first build has no earlier state to carry over.
    const auto kept = [&](State next) { return rebuilt ? next.withPrevious(state()) : next; };
    // Watching before the early return is what makes `build` run again when the service starts.
    if (!ref.watch(serviceRunningProvider)) return kept(State::error(proxyAsyncError(ProxyFailure::serviceNotRunning())));

    const auto repository = ref.watch(proxyRepositoryProvider);
    _firstValue.reset();
    // The stream may deliver inside `listen`, before `build` has returned a state. The flag sends
    // such a value to `_firstValue`; if several come, the last one wins.
    _building = true;
    auto subscription = std::make_shared<state::Subscription>(repository->watchActiveProxies().listen({
        [this](const ProxyResult<std::vector<tcore::OutboundGroup>>& groups) { receive(groups); },
        {},
        {},
    }));
    _building = false;
    // The callback shares ownership of the subscription, which keeps it open until this build is
    // disposed of.
    ref.onDispose([subscription] { subscription->close(); });
    auto first = std::exchange(_firstValue, std::nullopt);
    return kept(first ? *first : State::loading());
}

void ActiveProxyNotifier::receive(const ProxyResult<std::vector<tcore::OutboundGroup>>& groups) {
    static const std::vector<tcore::OutboundGroup> none;
    // A failed result is read as an empty list and so gives the empty outbound record, not an
    // error.
    State next = activeOutboundOf(groups ? *groups : none);
    if (_building) {
        _firstValue = std::move(next);
        return;
    }
    setState(std::move(next).withPrevious(state()));
}

void ActiveProxyNotifier::urlTest() {
    // Before the first `build` there is no throttler, and the call does nothing.
    if (!_throttler) return;
    _throttler->call([this] { startDetached(runTest()); });
}

QCoro::Task<> ActiveProxyNotifier::runTest() {
    // Checked when the task starts, since the notifier may be gone or hold an error by then.
    if (!mounted() || !state().isData()) co_return;
    const auto haptics = ref().read(proxyHapticsProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    // Haptics, repository and logger are fetched before the first suspension; after it the code
    // touches no member, so it does not depend on the notifier still being there.
    const auto log = logger();
    auto tap = haptics->lightImpact();
    co_await tap;
    auto test = repository->urlTest(QString());
    const auto outcome = co_await test;
    if (!outcome) log.warning(QStringLiteral("error testing group"), outcome.error());
}

const state::NotifierProvider<ActiveProxyNotifier> activeProxyNotifierProvider(QStringLiteral("activeProxyNotifierProvider"),
                                                                               state::Lifetime::keepAlive);

namespace {
// Observes the active outbound for as long as the container lives.
const state::Provider<bool> activeProxyFollowerProvider(QStringLiteral("activeProxyFollowerProvider"), state::Lifetime::keepAlive,
                                                        [](state::Ref& ref) {
                                                            // The empty callback is enough: the listening itself
                                                            // keeps the notifier observed.
                                                            ref.listen(activeProxyNotifierProvider, [](const auto&, const auto&) {});
                                                            return true;
                                                        });
}  // namespace

// Reading builds the follower, and its `keepAlive` lifetime holds the listener after this call
// returns.
void keepActiveProxyFollowed(state::Container& container) { container.read(activeProxyFollowerProvider); }

}  // namespace zarvo
