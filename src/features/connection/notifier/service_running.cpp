#include "features/connection/notifier/service_running.h"

namespace zarvo {

// Follows the connection state machine once it exists; until then nothing is ever connected.
const state::Provider<bool> serviceRunningProvider(QStringLiteral("serviceRunningProvider"), state::Lifetime::keepAlive,
                                                   [](state::Ref&) { return false; });

}  // namespace zarvo
