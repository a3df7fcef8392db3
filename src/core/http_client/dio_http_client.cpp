#include "core/http_client/dio_http_client.h"

#include "core/directories/owner_only.h"
#include "core/net/loopback_listener.h"
#include "core/state/one_shot.h"
#include "core/http_client/retry_policy.h"
#include "utils/off_main_thread.h"
#include "utils/uri_utils.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace zarvo {

namespace {

constexpr auto portProbeLimit = std::chrono::seconds(5);
constexpr int maxRedirects = 5;
// The body of a refused response is kept for the failure up to this size.
constexpr qsizetype maxErrorBody = 1 << 20;
// What a reply holds before it stops reading from the connection, and what may wait for the file
// writer before the reply is no longer read: a body costs about this much memory, whatever its size.
constexpr qint64 replyBufferBytes = 1 << 20;
constexpr qint64 writerQueueBytes = 4 << 20;
// How often a reply held back by a busy writer looks again.
constexpr auto writerPollInterval = std::chrono::milliseconds(5);

// Where the body of a successful response goes; reset before each attempt.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool reset() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QCoro::Task<bool> commit() = 0;
    virtual QString errorText() const = 0;
    // Whether more should wait until the sink caught up.
    virtual bool busy() const { return false; }
};

class MemorySink final : public BodySink {
public:
    bool reset() override {
        body.clear();
        return true;
    }
    bool write(const QByteArray& bytes) override {
        body += bytes;
        return true;
    }
    QCoro::Task<bool> commit() override { co_return true; }
    QString errorText() const override { return {}; }
    QByteArray body;
};

// Writes into a temporary file beside the target that replaces it on commit, so a failed or
// cancelled download leaves the old file as it was. A fast download hands over megabytes per turn
// of the event loop, and the file is synced to the disk as it replaces the target: the writing and
// the commit run on a worker of the sink's own, one after the other in their order.
class FileSink final : public BodySink {
public:
    explicit FileSink(QString path) : _path(std::move(path)), _writer(std::make_shared<QThreadPool>()) {
        _writer->setMaxThreadCount(1);
    }
    ~FileSink() override { _writer->waitForDone(); }

    bool reset() override {
        _writer->waitForDone();
        _failed = std::make_shared<std::atomic<bool>>(false);
        _queued = std::make_shared<std::atomic<qint64>>(0);
        _file = std::make_shared<QSaveFile>(_path);
        return _file->open(QIODevice::WriteOnly) && _file->setPermissions(owner_only::kFile);
    }
    bool write(const QByteArray& bytes) override {
        if (!_file || *_failed) return false;
        *_queued += bytes.size();
        _writer->start([file = _file, failed = _failed, queued = _queued, bytes] {
            if (!*failed && file->write(bytes) != bytes.size()) *failed = true;
            *queued -= bytes.size();
        });
        return true;
    }
    bool busy() const override { return *_queued >= writerQueueBytes; }
    QCoro::Task<bool> commit() override {
        if (!_file) co_return false;
        auto committing = onWorkerThread([writer = _writer, file = _file, failed = _failed] {
            writer->waitForDone();
            return !*failed && file->commit();
        });
        co_return co_await committing;
    }
    // Read once the writer is idle: after a refused write or the commit.
    QString errorText() const override {
        return QStringLiteral("cannot write the file: ") + (_file ? _file->errorString() : QString());
    }

private:
    QString _path;
    std::shared_ptr<QThreadPool> _writer;
    std::shared_ptr<QSaveFile> _file;
    std::shared_ptr<std::atomic<bool>> _failed = std::make_shared<std::atomic<bool>>(false);
    // The bytes handed to the writer and not written yet.
    std::shared_ptr<std::atomic<qint64>> _queued = std::make_shared<std::atomic<qint64>>(0);
};

// The proxy rule of the "both" route, read afresh for every request: the HTTP proxy at 127.0.0.1 on
// the current port, then directly.
class PortProxyFactory final : public QNetworkProxyFactory {
public:
    explicit PortProxyFactory(const int* port) : _port(port) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        // 127.0.0.1, the address whose listener was checked ("localhost" may lead to ::1).
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), static_cast<quint16>(*_port)),
                QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    const int* _port;
};

bool isProxyFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return true;
    default: return false;
    }
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// How far inside the machine or its network an address leads: a redirect may not lead further in
// than where it came from (a public server cannot send the app to the machine or its network).
enum class Reach { publicNetwork = 0, privateNetwork = 1, thisMachine = 2 };

Reach reachOf(const QUrl& url) {
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return Reach::thisMachine;
    QHostAddress address;
    if (!address.setAddress(host)) return Reach::publicNetwork;  // a name: where it leads is not known here
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    if (mapped) address = v4;
    if (address.isLoopback() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return Reach::thisMachine;
    static const std::pair<QHostAddress, int> privateRanges[] = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")), QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")), QHostAddress::parseSubnet(QStringLiteral("100.64.0.0/10"))};
    const bool inPrivateRange = std::ranges::any_of(privateRanges, [&](const auto& range) { return address.isInSubnet(range); });
    if (inPrivateRange || address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isSiteLocal())
        return Reach::privateNetwork;
    return Reach::publicNetwork;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Qt's error texts may quote the whole URL; those copies are masked.
QString safeErrorText(const QNetworkReply* reply) {
    QString text = reply->errorString();
    const QUrl url = reply->url();
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded}) {
        const QString written = url.toString(format);
        if (!written.isEmpty()) text.replace(written, UriUtils::redactForLog(url));
    }
    return text;
}

HttpHeaders headersOf(const QNetworkReply* reply) {
    HttpHeaders headers;
    for (const auto& [name, value] : reply->rawHeaderPairs()) headers.lines.append({name, value});
    return headers;
}

// The time left before `deadline`, at most `cap`.
std::chrono::milliseconds timeLeft(QDeadlineTimer deadline, std::chrono::milliseconds cap) {
    if (deadline.isForever()) return cap;
    return std::clamp(std::chrono::milliseconds(deadline.remainingTime()), std::chrono::milliseconds(0), cap);
}

// What one exchange (one request, one response) gave.
struct HopOutcome {
    std::optional<HttpFailure> failure;
    HttpResponse<QByteArray> response;  // status and headers; the body went to the sink
    std::optional<QUrl> redirect;
    bool proxyUnusable = false;
};

struct HopState {
    bool cancelled = false;
    bool timedOut = false;
    bool sent = false;
    bool accepting = false;
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 received = 0;
    qint64 total = -1;
    QStringList sslErrors;
    QByteArray refusedBody;
};

QCoro::Task<HopOutcome> exchange(QNetworkAccessManager* manager, QNetworkRequest request, BodySink* sink,
                                 CancelToken cancel, DioHttpClient::ProgressCallback onProgress,
                                 std::chrono::milliseconds timeLimit, QDeadlineTimer deadline, qint64 maxBodySize) {
    HopOutcome outcome;
    if (cancel.isCancelled()) {
        outcome.failure = HttpFailure::of(HttpFailureKind::cancel, QStringLiteral("the request was cancelled"));
        co_return outcome;
    }
    if (deadline.hasExpired()) {
        outcome.failure = HttpFailure::of(HttpFailureKind::receiveTimeout);
        co_return outcome;
    }
    auto state = std::make_shared<HopState>();
    QNetworkReply* reply = manager->get(request);
    reply->setReadBufferSize(replyBufferBytes);
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    limit->setInterval(timeLimit);
    const QPointer<QNetworkReply> guarded(reply);
    QObject::connect(limit, &QTimer::timeout, reply, [state, guarded] {
        state->timedOut = true;
        if (guarded) guarded->abort();
    });
    // The whole request's limit, which no activity extends.
    QTimer* whole = nullptr;
    if (!deadline.isForever()) {
        whole = new QTimer(reply);
        whole->setSingleShot(true);
        QObject::connect(whole, &QTimer::timeout, reply, [state, guarded] {
            state->timedOut = true;
            if (guarded) guarded->abort();
        });
        whole->start(timeLeft(deadline, std::chrono::milliseconds(std::numeric_limits<int>::max())));
    }
    auto activity = [limit] { limit->start(); };
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [state, activity] {
        state->sent = true;
        activity();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state, guarded, activity, maxBodySize] {
        activity();
        const int status = guarded->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        state->accepting = status >= 200 && status < 300;
        // The total is known when the body arrives as sent (not compressed).
        const auto length = guarded->header(QNetworkRequest::ContentLengthHeader);
        state->total = length.isValid() && !guarded->hasRawHeader("Content-Encoding") ? length.toLongLong() : -1;
        if (state->accepting && state->total > maxBodySize) {
            state->tooLarge = true;
            guarded->abort();
        }
    });
    // While the writer is behind, the body waits in the reply, whose full buffer stops the reading
    // from the connection; this timer looks again.
    auto* heldBack = new QTimer(reply);
    heldBack->setSingleShot(true);
    heldBack->setInterval(writerPollInterval);
    auto drain = [state, guarded, sink, onProgress, maxBodySize, heldBack](bool finalRead) {
        if (!guarded || !guarded->isOpen()) return;
        if (!finalRead && state->accepting && sink->busy()) {
            if (!heldBack->isActive()) heldBack->start();
            return;
        }
        const QByteArray bytes = guarded->readAll();
        if (bytes.isEmpty()) return;
        if (state->accepting) {
            if (state->writeFailed || state->tooLarge) return;
            // A body past the limit is never kept, whatever the server announced.
            if (bytes.size() > maxBodySize - state->received) {
                state->tooLarge = true;
                guarded->abort();
                return;
            }
            if (!sink->write(bytes)) {
                state->writeFailed = true;
                guarded->abort();
                return;
            }
            state->received += bytes.size();
            if (onProgress) onProgress(state->received, state->total);
        } else if (state->refusedBody.size() < maxErrorBody) {
            state->refusedBody += bytes.left(maxErrorBody - state->refusedBody.size());
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [drain, activity] {
        activity();
        drain(false);
    });
    QObject::connect(heldBack, &QTimer::timeout, reply, [drain] { drain(false); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, activity);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [state](const QList<QSslError>& errors) {
        for (const auto& e : errors) state->sslErrors << e.errorString();
    });
    auto cancelling = cancel.onCancel([state, guarded] {
        state->cancelled = true;
        if (guarded) QMetaObject::invokeMethod(guarded.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    });
    limit->start();

    if (!reply->isFinished()) {
        auto waiter = qCoro(reply);
        auto finished = waiter.waitForFinished();
        co_await finished;
    }
    cancelling.close();
    limit->stop();
    if (whole) whole->stop();
    heldBack->stop();
    drain(true);  // whatever is still buffered (at most the reply's buffer) belongs to the body
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();

    bool committing = false;
    const auto statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const auto error = reply->error();
    if (status > 0) {
        outcome.response.statusCode = status;
        outcome.response.headers = headersOf(reply);
    }

    if (state->cancelled) {
        outcome.failure = HttpFailure::of(HttpFailureKind::cancel, QStringLiteral("the request was cancelled"));
    } else if (state->tooLarge) {
        outcome.failure = HttpFailure::format(
            QStringLiteral("the response is larger than the limit of %1 bytes").arg(maxBodySize));
    } else if (state->timedOut) {
        outcome.failure = HttpFailure::of(state->sent ? HttpFailureKind::receiveTimeout : HttpFailureKind::connectionTimeout);
    } else if (state->writeFailed) {
        HttpFailure failure = HttpFailure::format(sink->errorText());
        outcome.failure = std::move(failure);
    } else if (status > 0 && isRedirectStatus(status) && reply->hasRawHeader("Location")) {
        outcome.redirect = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    } else if (status > 0 && (status < 200 || status >= 300)) {
        HttpFailure failure = HttpFailure::of(HttpFailureKind::badResponse,
                                              QStringLiteral("the server answered with status %1").arg(status));
        outcome.response.data = state->refusedBody;
        failure.response = outcome.response;
        outcome.failure = std::move(failure);
    } else if (error == QNetworkReply::NoError) {
        committing = true;
    } else if (isProxyFailure(error)) {
        outcome.proxyUnusable = true;
        outcome.failure = HttpFailure::of(HttpFailureKind::connectionError, safeErrorText(reply));
    } else if (error == QNetworkReply::SslHandshakeFailedError && !state->sslErrors.isEmpty()) {
        outcome.failure = HttpFailure::of(HttpFailureKind::badCertificate, state->sslErrors.join(QStringLiteral("; ")));
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        outcome.failure = HttpFailure::of(HttpFailureKind::unknown, safeErrorText(reply));
    } else if (error < QNetworkReply::ContentAccessDenied) {
        // Connection and proxy failures (refused, reset, host not found, TLS handshake...). Through
        // the local proxy, a connection that fails before any response means the proxy cannot be
        // used.
        outcome.proxyUnusable = true;
        outcome.failure = HttpFailure::of(HttpFailureKind::connectionError, safeErrorText(reply));
    } else {
        outcome.failure = HttpFailure::of(HttpFailureKind::unknown, safeErrorText(reply));
    }
    if (committing) {
        auto commit = sink->commit();
        if (!co_await commit) outcome.failure = HttpFailure::format(sink->errorText());
    }
    co_return outcome;
}

QCoro::Task<> sleepUnlessCancelled(std::chrono::milliseconds delay, CancelToken cancel) {
    state::OneShot<> waiter;
    auto fire = [waiter] { waiter.set(); };
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, fire);
    auto cancelling = cancel.onCancel(fire);
    if (cancel.isCancelled()) co_return;
    timer.start(delay);
    co_await waiter;
}

QCoro::Task<bool> probePort(int port, std::chrono::milliseconds limit) {
    if (port <= 0 || port > 65535) co_return false;
    QTcpSocket socket;
    state::OneShot<> waiter;
    auto fire = [waiter] { waiter.set(); };
    QObject::connect(&socket, &QTcpSocket::connected, fire);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, fire);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, fire);
    timer.start(limit);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    co_await waiter;
    const bool open = socket.state() == QAbstractSocket::ConnectedState;
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.abort();
    co_return open;
}

}  // namespace

struct DioHttpClient::Impl {
    std::chrono::milliseconds timeLimit;
    std::optional<std::chrono::milliseconds> totalLimit;
    qint64 maxBodySize = DioHttpClient::defaultMaxBodySize;
    int maxRetries = RetryPolicy::maxRetries;
    QString userAgent;
    Sleeper sleeper;
    int proxyPort = 0;
    // Who holds the proxy port: only a listener of this process is used as the proxy.
    LoopbackListenerCheck listenerCheck = loopbackListenerOf;
    // The last port whose foreign listener was logged (once per port, not per request).
    int reportedForeignPort = 0;
    QNetworkAccessManager direct;
    QNetworkAccessManager both;
};

namespace {

// Whether requests go through the local proxy: only when this process holds the listener on the
// proxy port (the core's mixed inbound) and it takes connections. A listener of another program
// would see every request, its credentials included, and could answer in the server's place.
QCoro::Task<bool> useLocalProxy(std::shared_ptr<DioHttpClient::Impl> d, std::chrono::milliseconds limit) {
    const int port = d->proxyPort;
    if (port <= 0 || port > 65535) co_return false;
    auto checking = onWorkerThread([check = d->listenerCheck, port] { return check(static_cast<quint16>(port)); });
    const auto holder = co_await checking;
    if (holder && *holder == LoopbackListener::ours) {
        auto probe = probePort(port, limit);
        co_return co_await probe;
    }
    if ((!holder || *holder == LoopbackListener::foreign) && d->reportedForeignPort != port) {
        d->reportedForeignPort = port;
        const log::Logger logger(QStringLiteral("DioHttpClient"), log::Category::infrastructure);
        if (holder)
            logger.warning(QStringLiteral("another program listens on the proxy port %1; requests go direct").arg(port));
        else
            logger.warning(QStringLiteral("the holder of the proxy port %1 cannot be checked; requests go direct").arg(port),
                           holder.error());
    }
    co_return false;
}

QNetworkRequest buildRequest(const QUrl& url, const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    return request;
}

// One attempt: the request and the redirects it leads to (at most five, never from https to
// http; credentials stay with their origin). When the local proxy cannot be used, the same
// exchange goes out directly.
QCoro::Task<DioHttpClient::Result<QByteArray>> attempt(std::shared_ptr<DioHttpClient::Impl> d,
                                                       QNetworkAccessManager* manager, QUrl url,
                                                       QList<std::pair<QByteArray, QByteArray>> headers,
                                                       BodySink* sink, CancelToken cancel,
                                                       DioHttpClient::ProgressCallback onProgress, QDeadlineTimer deadline) {
    const QUrl origin = url;
    for (int redirects = 0;; ++redirects) {
        if (!sink->reset()) co_return std::unexpected(HttpFailure::format(sink->errorText()));
        auto first = exchange(manager, buildRequest(url, headers), sink, cancel, onProgress, d->timeLimit, deadline,
                               d->maxBodySize);
        auto outcome = co_await first;
        if (outcome.proxyUnusable && manager == &d->both) {
            if (!sink->reset()) co_return std::unexpected(HttpFailure::format(sink->errorText()));
            auto direct = exchange(&d->direct, buildRequest(url, headers), sink, cancel, onProgress, d->timeLimit,
                                   deadline, d->maxBodySize);
            outcome = co_await direct;
        }
        if (outcome.failure) co_return std::unexpected(std::move(*outcome.failure));
        if (!outcome.redirect) co_return std::move(outcome.response);

        const QUrl next = *outcome.redirect;
        if (redirects + 1 > maxRedirects)
            co_return std::unexpected(HttpFailure::of(HttpFailureKind::unknown, QStringLiteral("too many redirects")));
        const bool web = next.scheme() == QLatin1String("http") || next.scheme() == QLatin1String("https");
        if (!next.isValid() || !web || (url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http")))
            co_return std::unexpected(HttpFailure::of(HttpFailureKind::unknown, QStringLiteral("refused redirect")));
        if (reachOf(next) > reachOf(url))
            co_return std::unexpected(HttpFailure::format(
                reachOf(next) == Reach::thisMachine
                    ? QStringLiteral("refused redirect from a remote server to this computer")
                    : QStringLiteral("refused redirect from a public server to a private network address")));
        if (!sameOrigin(origin, next))
            headers.removeIf([](const auto& h) { return h.first.compare("authorization", Qt::CaseInsensitive) == 0; });
        url = next;
    }
}

QCoro::Task<DioHttpClient::Result<QByteArray>> perform(std::shared_ptr<DioHttpClient::Impl> d, QString urlText,
                                                       std::shared_ptr<BodySink> sink, CancelToken cancel,
                                                       std::optional<QString> userAgent,
                                                       DioHttpClient::ProgressCallback onProgress) {
    QUrl url(urlText.trimmed(), QUrl::TolerantMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty())
        co_return std::unexpected(HttpFailure::format(QStringLiteral("invalid URL")));

    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({QByteArrayLiteral("User-Agent"), (userAgent ? *userAgent : d->userAgent).toUtf8()});
    if (auto authorization = basicAuthorization(url)) headers.append({QByteArrayLiteral("authorization"), *authorization});
    url.setUserInfo(QString());

    const QDeadlineTimer deadline =
        d->totalLimit ? QDeadlineTimer(*d->totalLimit) : QDeadlineTimer(QDeadlineTimer::Forever);
    auto choosing = useLocalProxy(d, timeLeft(deadline, portProbeLimit));
    const bool proxied = co_await choosing;
    QNetworkAccessManager* manager = proxied ? &d->both : &d->direct;

    HttpFailure last;
    for (int retry = 0;; ++retry) {
        if (retry > 0) {
            if (retry > d->maxRetries || !RetryPolicy::shouldRetry(last, retry) || deadline.hasExpired())
                co_return std::unexpected(std::move(last));
            auto pause = d->sleeper(RetryPolicy::delayBefore(retry), cancel);
            co_await pause;
            if (cancel.isCancelled())
                co_return std::unexpected(HttpFailure::of(HttpFailureKind::cancel, QStringLiteral("the request was cancelled")));
            if (deadline.hasExpired()) co_return std::unexpected(std::move(last));
        }
        auto attempting = attempt(d, manager, url, headers, sink.get(), cancel, onProgress, deadline);
        auto result = co_await attempting;
        if (result) co_return result;
        last = std::move(result.error());
    }
}

}  // namespace

std::optional<QByteArray> basicAuthorization(const QUrl& url) {
    if (url.userInfo(QUrl::FullyEncoded).isEmpty()) return std::nullopt;
    QString credentials = url.userName(QUrl::FullyDecoded);
    if (const QString password = url.password(QUrl::FullyDecoded); !password.isNull())
        credentials += QLatin1Char(':') + password;
    return QByteArrayLiteral("Basic ") + credentials.toUtf8().toBase64();
}

DioHttpClient::DioHttpClient(std::chrono::milliseconds timeLimit, QString userAgent, Sleeper sleeper)
    : _d(std::make_shared<Impl>()) {
    _d->timeLimit = timeLimit;
    _d->userAgent = std::move(userAgent);
    _d->sleeper = sleeper ? std::move(sleeper) : Sleeper(sleepUnlessCancelled);
    _d->direct.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    _d->both.setProxyFactory(new PortProxyFactory(&_d->proxyPort));
}

DioHttpClient::~DioHttpClient() = default;

const QString& DioHttpClient::userAgent() const { return _d->userAgent; }

void DioHttpClient::setProxyPort(int port) {
    logger().debug(QStringLiteral("setting proxy port: [%1]").arg(port));
    _d->proxyPort = port;
}

void DioHttpClient::setMaxBodySize(qint64 bytes) { _d->maxBodySize = bytes; }

qint64 DioHttpClient::maxBodySize() const { return _d->maxBodySize; }

void DioHttpClient::setMaxRetries(int retries) { _d->maxRetries = retries; }

void DioHttpClient::setTotalLimit(std::optional<std::chrono::milliseconds> limit) { _d->totalLimit = limit; }

int DioHttpClient::proxyPort() const { return _d->proxyPort; }

QCoro::Task<bool> DioHttpClient::isPortOpen(int port) const { return probePort(port, portProbeLimit); }

QCoro::Task<DioHttpClient::Result<QByteArray>> DioHttpClient::getBytes(QString url) {
    auto sink = std::make_shared<MemorySink>();
    auto performing = perform(_d, std::move(url), sink, CancelToken(), std::nullopt, {});
    auto result = co_await performing;
    if (result) result->data = std::move(sink->body);
    co_return result;
}

QCoro::Task<DioHttpClient::Result<std::monostate>> DioHttpClient::download(QString url, QString path, CancelToken cancel,
                                                                           std::optional<QString> userAgent,
                                                                           ProgressCallback onProgress) {
    auto sink = std::make_shared<FileSink>(std::move(path));
    auto performing = perform(_d, std::move(url), sink, std::move(cancel), std::move(userAgent), std::move(onProgress));
    auto result = co_await performing;
    if (!result) co_return std::unexpected(std::move(result.error()));
    co_return HttpResponse<std::monostate>{result->statusCode, std::move(result->headers), {}};
}

}  // namespace zarvo
