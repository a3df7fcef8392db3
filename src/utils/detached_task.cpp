/*
 * Sends the exception of an unawaited task to one process-wide handler, or to the critical log
 * while none is set.
 */
#include "utils/detached_task.h"

#include "core/state/async_value.h"

#include <QtGlobal>

namespace zarvo {

namespace {
DetachedErrorHandler& handlerSlot() {
    static DetachedErrorHandler handler;
    return handler;
}
}  // namespace

void setDetachedErrorHandler(DetachedErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportDetachedError(std::exception_ptr error) {
    // An empty std::function tests false, so it is never called.
    if (const auto& handler = handlerSlot()) {
        handler(std::move(error));
        return;
    }
    qCritical("unawaited task failed: %s", qUtf8Printable(state::exceptionText(error)));
}

}  // namespace zarvo
