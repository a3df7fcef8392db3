#include "features/connection/notifier/service_running.h"

#include "features/connection/notifier/connection_notifier.h"

namespace zarvo {

// A rebuild of the state machine (after each core restart signal) keeps the status it had until
// the core's status arrives again, so the flag does not flicker; an error state is not connected.
const state::Provider<bool> serviceRunningProvider(QStringLiteral("serviceRunningProvider"), state::Lifetime::keepAlive,
                                                   [](state::Ref& ref) {
                                                       const auto& connection = ref.watch(connectionNotifierProvider);
                                                       if (connection.hasError()) return false;
                                                       const auto* status = connection.valueOrNull();
                                                       return status && status->is<ConnectionStatus::Connected>();
                                                   });

}  // namespace zarvo
