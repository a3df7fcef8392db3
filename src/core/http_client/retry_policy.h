#pragma once

#include "core/http_client/http_failure.h"

#include <chrono>

namespace zarvo {

// When a failed request is sent again: at most three retries (four attempts in all), one, two and
// three seconds after the failure.
struct RetryPolicy {
    static constexpr int maxRetries = 3;

    // 408, 429, 440, 460, 499, 500, 502, 503, 504, 520 to 525, 527, 598 and 599.
    static bool isRetryableStatus(int status);
    // Whether retry number `retry` (1 for the first) may follow `failure`: never after a
    // cancellation or a format error; after a refused response only for a retryable status (or a
    // response without a status); after any other failure always.
    static bool shouldRetry(const HttpFailure& failure, int retry);
    static std::chrono::milliseconds delayBefore(int retry) { return std::chrono::seconds(retry); }
};

}  // namespace zarvo
