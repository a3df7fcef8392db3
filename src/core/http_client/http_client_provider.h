#pragma once

#include "core/http_client/dio_http_client.h"
#include "core/state/providers.h"

#include <chrono>
#include <memory>

namespace zarvo {

// The one HTTP client of the run (kept alive): a 15-second time limit for each step, a whole
// request (a subscription download with its retries included) of at most `sharedTotalLimit`, the
// application's user agent (the application information must be loaded), and the proxy port
// following the "mixed-port" preference from its current value on.
inline constexpr std::chrono::seconds sharedTotalLimit{120};
extern const state::Provider<std::shared_ptr<DioHttpClient>> httpClientProvider;

}  // namespace zarvo
