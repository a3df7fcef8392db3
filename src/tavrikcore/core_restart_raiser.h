#pragma once

#include "core/logger/logger.h"

#include <functional>

namespace zarvo {

// Raises the core restart signal (`CoreRestartSignal`) for the core service, through the function
// that the service's provider gave it. Raising never fails the caller: an error is logged.
class CoreRestartRaiser {
public:
    // Errors are logged on `log` (the service's logger). An empty `raise` raises nothing.
    CoreRestartRaiser(std::function<void()> raise, log::Logger log) : _raise(std::move(raise)), _log(std::move(log)) {}

    void raise() const;

private:
    std::function<void()> _raise;
    log::Logger _log;
};

}  // namespace zarvo
