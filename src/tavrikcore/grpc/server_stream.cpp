/*
 * Cancels a call at most once, whether asked directly, by assignment or by destruction.
 */
#include "tavrikcore/grpc/server_stream.h"

namespace zarvo {

void detail::StreamCallBase::cancel() {
    if (_cancelled) return;
    // Set before anything else, so deliveries already queued on the main thread are dropped.
    _cancelled = true;
    _context->TryCancel();
    stopReading();
}

StreamSubscription& StreamSubscription::operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
        cancel();
        _call = std::move(other._call);
    }
    return *this;
}

StreamSubscription::~StreamSubscription() { cancel(); }

void StreamSubscription::cancel() {
    if (_call) _call->cancel();
}

}  // namespace zarvo
