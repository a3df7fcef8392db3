#include "features/proxy/notifier/proxy_haptics.h"

namespace zarvo {

namespace {

class NoHaptics final : public ProxyHaptics {
public:
    QCoro::Task<> lightImpact() override { co_return; }
    QCoro::Task<> mediumImpact() override { co_return; }
};

}  // namespace

const state::Provider<std::shared_ptr<ProxyHaptics>> proxyHapticsProvider(
    QStringLiteral("proxyHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ProxyHaptics> { return std::make_shared<NoHaptics>(); });

}  // namespace zarvo
