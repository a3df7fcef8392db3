/*
 * Defines the one provider object shared by whatever raises or watches the core restart signal.
 */
#include "tavrikcore/init_signal.h"

namespace zarvo {

const state::NotifierProvider<CoreRestartSignal> coreRestartSignalProvider(QStringLiteral("coreRestartSignalProvider"),
                                                                           state::Lifetime::autoDispose);

}  // namespace zarvo
