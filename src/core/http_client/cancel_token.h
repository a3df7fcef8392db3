#pragma once

#include "core/state/container.h"

#include <functional>
#include <memory>
#include <vector>

namespace zarvo {

// A handle through which the caller cancels a request. Copies share one state: cancelling any copy
// cancels them all. Cancelling twice is the same as once.
class CancelToken {
public:
    CancelToken();

    void cancel();
    bool isCancelled() const;

    // Calls `fn` when the token is cancelled, until the subscription is closed. A token that is
    // already cancelled never calls: check `isCancelled` first.
    state::Subscription onCancel(std::function<void()> fn) const;

private:
    struct Listener {
        std::function<void()> fn;
        bool active = true;
    };
    struct State {
        bool cancelled = false;
        std::vector<std::shared_ptr<Listener>> listeners;
    };
    std::shared_ptr<State> _state;
};

}  // namespace zarvo
