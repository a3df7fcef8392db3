#pragma once

#include <functional>

namespace zarvo {

// Queues `fn` on the Qt main thread's event loop. Safe to call from any thread (gRPC's callback
// threads use it to hand results over at once). Dropped when no application object existed at
// the first call.
void postToMainThread(std::function<void()> fn);

}  // namespace zarvo
