/*
 * Keeps the address hidden at first and flips that flag on each toggle, tapping only on the way to
 * revealed.
 */
#include "features/proxy/notifier/show_ip_notifier.h"

#include "features/proxy/notifier/proxy_haptics.h"
#include "utils/detached_task.h"

namespace zarvo {

bool ShowIpNotifier::build(state::Ref& ref) {
    ref.disposeDelay(kKeepAlive);
    return false;
}

void ShowIpNotifier::toggle() {
    // Worked out before setState, after which state() gives the new value.
    const bool revealing = !state();
    setState(revealing);
    if (revealing && mounted()) startDetached(ref().read(proxyHapticsProvider)->mediumImpact());
}

const state::NotifierProvider<ShowIpNotifier> showIpProvider(QStringLiteral("showIpProvider"), state::Lifetime::autoDispose);

}  // namespace zarvo
