#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/proxy/data/proxy_repository.h"
#include "utils/throttler.h"

#include "v2/tcore/core.pb.h"

#include <memory>
#include <optional>

namespace zarvo {

// The outbound that carries the traffic: the first item of the first main group the core reports.
// While the connection is not connected the state is the error `ServiceNotRunning` and nothing is
// followed. A failure of the core's stream counts as an empty list (the repository logged it): no
// group gives the empty outbound record; a first group without items is an error that keeps the
// outbound shown before.
class ActiveProxyNotifier final : public state::Notifier<state::AsyncValue<tcore::OutboundInfo>>,
                                  private log::AppLogger<ActiveProxyNotifier> {
public:
    static constexpr std::chrono::milliseconds kTestInterval{1000};

    state::AsyncValue<tcore::OutboundInfo> build(state::Ref& ref) override;

    // Starts a delay test of the group in use unless one started no more than a second ago, and
    // returns at once. The test runs only while the state holds data; a failed test is logged
    // here and goes no further.
    void urlTest();

private:
    void receive(const ProxyResult<std::vector<tcore::OutboundGroup>>& groups);
    QCoro::Task<> runTest();

    std::optional<Throttler> _throttler;
    // While `build` runs, the value the stream replays at once; published by `build` itself.
    std::optional<state::AsyncValue<tcore::OutboundInfo>> _firstValue;
    bool _building = false;
    bool _built = false;
};

// Kept alive; the start-up keeps it followed (`keepActiveProxyFollowed`).
extern const state::NotifierProvider<ActiveProxyNotifier> activeProxyNotifierProvider;

// The start-up's row: the container observes the active outbound from now on, so that it follows
// the connection and the core whether or not a view shows it.
void keepActiveProxyFollowed(state::Container& container);

// The error state of a failure of the proxies area, and the failure an error state carries.
state::AsyncError proxyAsyncError(const ProxyFailure& failure);
std::optional<ProxyFailure> proxyFailureOf(const state::AsyncError& error);

}  // namespace zarvo
