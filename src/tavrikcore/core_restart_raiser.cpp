/*
 * Runs the stored function, if there is one, and turns whatever it throws into a logged error.
 */
#include "tavrikcore/core_restart_raiser.h"

#include <exception>

namespace zarvo {

void CoreRestartRaiser::raise() const {
    try {
        if (_raise) _raise();
    } catch (...) {
        _log.error(QStringLiteral("failed to raise the restart signal"), std::current_exception());
    }
}

}  // namespace zarvo
