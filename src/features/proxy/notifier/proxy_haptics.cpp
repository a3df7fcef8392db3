#include "features/proxy/notifier/proxy_haptics.h"

#include "core/haptic/haptic_service.h"

namespace zarvo {

namespace {

// The taps go to the haptic service, which gives them when the user has feedback on.
class ServiceHaptics final : public ProxyHaptics {
public:
    explicit ServiceHaptics(std::shared_ptr<HapticService> service) : _service(std::move(service)) {}
    QCoro::Task<> lightImpact() override { return _service->lightImpact(); }
    QCoro::Task<> mediumImpact() override { return _service->mediumImpact(); }

private:
    std::shared_ptr<HapticService> _service;
};

}  // namespace

const state::Provider<std::shared_ptr<ProxyHaptics>> proxyHapticsProvider(
    QStringLiteral("proxyHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ProxyHaptics> {
        return std::make_shared<ServiceHaptics>(ref.container().notifier(hapticServiceProvider));
    });

}  // namespace zarvo
