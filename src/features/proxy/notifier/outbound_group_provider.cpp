#include "features/proxy/notifier/outbound_group_provider.h"

#include "features/connection/notifier/service_running.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "utils/background_release.h"

namespace zarvo {

std::shared_ptr<const tcore::OutboundGroup> shareOutboundGroup(tcore::OutboundGroup group) {
    if (group.items_size() >= kLargeOutboundGroup) return shareReleasedInBackground(std::move(group));
    return std::make_shared<const tcore::OutboundGroup>(std::move(group));
}

const state::StreamProvider<std::shared_ptr<const tcore::OutboundGroup>> outboundGroupProvider(
    QStringLiteral("outboundGroupProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref, state::StreamSink<std::shared_ptr<const tcore::OutboundGroup>> sink) {
        if (!ref.watch(serviceRunningProvider)) {
            sink.addError(proxyAsyncError(ProxyFailure::serviceNotRunning()));
            return;
        }
        const auto repository = ref.watch(proxyRepositoryProvider);
        auto subscription = std::make_shared<state::Subscription>(repository->watchProxies().listen({
            [sink](ProxyResult<std::optional<tcore::OutboundGroup>> group) {
                if (!group) {
                    sink.addError(proxyAsyncError(group.error()));
                    return;
                }
                sink.add(*group ? shareOutboundGroup(std::move(**group)) : nullptr);
            },
            {},
            {},
        }));
        ref.onDispose([subscription] { subscription->close(); });
    });

}  // namespace zarvo
