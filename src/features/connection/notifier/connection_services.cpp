/*
 * Supplies two things the connection notifier reaches through its container: haptic taps and the
 * signal raised when a connect fails with ZarvoForeignVpnBlock. The taps sit behind the
 * ConnectionHaptics interface, so the notifier does not depend on the haptic service itself.
 */
#include "features/connection/notifier/connection_services.h"

#include "core/haptic/haptic_service.h"
#include "core/state/container.h"
#include "utils/detached_task.h"

namespace zarvo {

namespace {

// The taps go to the haptic service, which gives them when the user has feedback on.
class ServiceHaptics final : public ConnectionHaptics {
public:
    explicit ServiceHaptics(std::shared_ptr<HapticService> service) : _service(std::move(service)) {}
    // The service's taps are tasks, while this interface returns nothing, so they run detached and
    // the caller goes on at once.
    void lightImpact() override { startDetached(_service->lightImpact()); }
    void mediumImpact() override { startDetached(_service->mediumImpact()); }
    void heavyImpact() override { startDetached(_service->heavyImpact()); }

private:
    std::shared_ptr<HapticService> _service;
};

}  // namespace

const state::Provider<std::shared_ptr<ConnectionHaptics>> connectionHapticsProvider(
    QStringLiteral("connectionHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ConnectionHaptics> {
        return std::make_shared<ServiceHaptics>(ref.container().notifier(hapticServiceProvider));
    });

const state::NotifierProvider<ZarvoForeignVpnSignal> zarvoForeignVpnSignalProvider(
    QStringLiteral("zarvoForeignVpnSignalProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
