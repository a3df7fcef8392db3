#pragma once

#include "core/http_client/dio_http_client.h"
#include "core/state/providers.h"

#include <memory>

namespace zarvo {

// The one HTTP client of the run (kept alive): a 15-second time limit, the application's user
// agent (the application information must be loaded), and the proxy port following the
// "mixed-port" preference from its current value on.
extern const state::Provider<std::shared_ptr<DioHttpClient>> httpClientProvider;

}  // namespace zarvo
