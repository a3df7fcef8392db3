#pragma once

#include "core/state/providers.h"

#include <chrono>

namespace zarvo {

// Whether the exit address shows in clear. One flag serves every address view; it outlives the
// last of them by 20 seconds, so an address revealed a moment ago is still revealed when a view
// comes back, and hidden again after a longer absence.
class ShowIpNotifier final : public state::Notifier<bool> {
public:
    static constexpr std::chrono::seconds kKeepAlive{20};
    bool build(state::Ref& ref) override;
    // Flips the flag; revealing gives a medium haptic tap.
    void toggle();
};

extern const state::NotifierProvider<ShowIpNotifier> showIpProvider;

}  // namespace zarvo
