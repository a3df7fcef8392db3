/*
 * Passes the core's outbound group on to a shared stream provider. The provider function runs
 * again when the service state or the repository changes: it either reports "service not running"
 * and stops, or opens a subscription that forwards each group or failure to the sink until
 * disposal closes it.
 */
#include "features/proxy/notifier/outbound_group_provider.h"

#include "features/connection/notifier/service_running.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/active_proxy_notifier.h"

namespace zarvo {

const state::StreamProvider<std::shared_ptr<const tcore::OutboundGroup>> outboundGroupProvider(
    QStringLiteral("outboundGroupProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref, state::StreamSink<std::shared_ptr<const tcore::OutboundGroup>> sink) {
        if (!ref.watch(serviceRunningProvider)) {
            sink.addError(proxyAsyncError(ProxyFailure::serviceNotRunning()));
            return;
        }
        const auto repository = ref.watch(proxyRepositoryProvider);
        auto subscription = std::make_shared<state::Subscription>(repository->watchProxies().listen({
            [sink](ProxyResult<std::shared_ptr<const tcore::OutboundGroup>> group) {
                // This tests the result, not the pointer in it: a null group is a success and goes
                // on as data.
                if (!group) {
                    sink.addError(proxyAsyncError(group.error()));
                    return;
                }
                // Moves the pointer alone; the group itself is not copied.
                sink.add(std::move(*group));
            },
            {},
            {},
        }));
        ref.onDispose([subscription] { subscription->close(); });
    });

}  // namespace zarvo
