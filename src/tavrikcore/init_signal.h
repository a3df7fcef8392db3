#pragma once

#include "core/state/providers.h"

namespace zarvo {

// Raised by the core service after a set-up at start-up or resume and after each start that
// reached the core: the holders that follow the core's streams watch it and subscribe again on
// every change. Starts at 0; released when nothing watches it, and then starts again at 0.
class CoreRestartSignal : public state::Notifier<int> {
public:
    int build(state::Ref&) override { return 0; }
    void restart() { setState(state() + 1); }
};

extern const state::NotifierProvider<CoreRestartSignal> coreRestartSignalProvider;

}  // namespace zarvo
