#pragma once

#include "core/http_client/cancel_token.h"
#include "core/http_client/http_body_decoder.h"
#include "core/http_client/http_failure.h"
#include "core/http_client/http_response.h"
#include "core/logger/logger.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zarvo {

// The application's one HTTP client. Every request goes through the local proxy on the proxy port
// when this process holds the listener there, the core's mixed inbound ("both": the HTTP proxy at
// 127.0.0.1, else directly), and directly otherwise ("direct"): a listener of another program never
// sees a request. Requests carry the user agent, and Basic credentials taken from the URL's user
// information; a response outside 2xx is a failure; failed requests are retried (see
// RetryPolicy). A redirect never leads from a public server to a private address or to this
// computer. A body costs a bounded amount of memory however large or endless it is. Failures are
// values, never exceptions.
class DioHttpClient : private log::InfraLogger<DioHttpClient> {
public:
    // Waits before a retry; ends early when the token is cancelled.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds delay, CancelToken cancel)>;
    // Bytes received so far and the total (-1 when the server did not say).
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
    template <class T>
    using Result = std::expected<HttpResponse<T>, HttpFailure>;

    // `timeLimit` bounds connecting, sending and each wait for data (it starts again with every
    // byte); see setTotalLimit for the whole request. `sleeper` replaces the real waits between
    // retries (tests).
    DioHttpClient(std::chrono::milliseconds timeLimit, QString userAgent, Sleeper sleeper = {});
    ~DioHttpClient();
    DioHttpClient(const DioHttpClient&) = delete;
    DioHttpClient& operator=(const DioHttpClient&) = delete;

    const QString& userAgent() const;
    // The largest response body taken (the build setting ZARVO_MAX_DOWNLOAD_BYTES, 64 MB unless
    // set otherwise); a larger one fails the request with a format failure, which is not retried.
    static constexpr qint64 defaultMaxBodySize = ZARVO_MAX_DOWNLOAD_BYTES;
    // Takes effect on the next request.
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;
    // At most this many retries of a failed request (RetryPolicy::maxRetries unless set; 0 sends
    // each request once). Takes effect on the next request.
    void setMaxRetries(int retries);
    // The whole request (the proxy check, redirects and retries included) ends within `limit`,
    // however steadily the data comes; past it the request fails with a time-out. None (the
    // default) leaves only the per-step limit. Takes effect on the next request.
    void setTotalLimit(std::optional<std::chrono::milliseconds> limit);

    // Takes effect on the next request of either route.
    void setProxyPort(int port);
    int proxyPort() const;

    // Whether a TCP connection to 127.0.0.1 on `port` opens within 5 seconds. Never fails.
    QCoro::Task<bool> isPortOpen(int port) const;

    // GET `url`, the body decoded as T (QByteArray, QString, nlohmann::json or ordered_json).
    template <class T = QByteArray>
    QCoro::Task<Result<T>> get(QString url);

    // GET `url` into the file at `path`, replaced only when the whole body arrived. `userAgent`
    // replaces the client's for this request.
    QCoro::Task<Result<std::monostate>> download(QString url, QString path, CancelToken cancel = {},
                                                 std::optional<QString> userAgent = std::nullopt,
                                                 ProgressCallback onProgress = {});

    struct Impl;

private:
    QCoro::Task<Result<QByteArray>> getBytes(QString url);

    std::shared_ptr<Impl> _d;
};

template <class T>
QCoro::Task<DioHttpClient::Result<T>> DioHttpClient::get(QString url) {
    auto fetching = getBytes(std::move(url));
    auto response = co_await fetching;
    if (!response) co_return std::unexpected(response.error());
    auto decoded = HttpBodyDecoder<T>::decode(response->data);
    if (!decoded) co_return std::unexpected(HttpFailure::format(decoded.error()));
    co_return HttpResponse<T>{response->statusCode, std::move(response->headers), std::move(*decoded)};
}

// The Basic "authorization" value for a URL's user information, percent-decoded first; none when
// the URL has no user information.
std::optional<QByteArray> basicAuthorization(const QUrl& url);

}  // namespace zarvo
