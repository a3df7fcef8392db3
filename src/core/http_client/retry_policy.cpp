/*
 * Decides whether a failed request may be sent again, from the number of the retry, the kind of
 * failure and the status of a refused response.
 */
#include "core/http_client/retry_policy.h"

#include <algorithm>
#include <array>

namespace zarvo {

bool RetryPolicy::isRetryableStatus(int status) {
    static constexpr std::array statuses{408, 429, 500, 502, 503, 504, 440, 499, 460,
                                         598, 599, 520, 521, 522, 523, 524, 525, 527};
    return std::ranges::find(statuses, status) != statuses.end();
}

bool RetryPolicy::shouldRetry(const HttpFailure& failure, int retry) {
    if (retry < 1 || retry > maxRetries) return false;
    if (failure.kind == HttpFailureKind::cancel) return false;
    if (failure.kind == HttpFailureKind::badResponse) {
        const auto status = failure.statusCode();
        // A status of 0 or less counts as no status, so it allows a retry; 404 does not.
        return !status || *status <= 0 || isRetryableStatus(*status);
    }
    return !failure.formatError;
}

}  // namespace zarvo
