/*
 * Sends one GET over a network manager of its own and hands the body on in pieces. The reply's
 * signal handlers share one Progress record, in which they note the status and the reason for an
 * abort; streamGet waits for the end, passes on the remaining bytes and turns that record into an
 * exception or a StreamedResult. The caller's onHead and onChunk run before streamGet ends, so
 * what they capture by reference must live until then.
 */
#include "features/tolvane/update/release_http.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace zarvo {

QCoro::Task<StreamedResult> streamGet(StreamedGet request) {
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest head(request.url);
    for (const auto& [name, value] : request.headers) head.setRawHeader(name, value);
    head.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.redirectAllowed
                                                                     ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                     : QNetworkRequest::ManualRedirectPolicy);
    head.setMaximumRedirectsAllowed(5);
    // Hitting this limit does not set timedOut: after a 200 head it comes out as a result with
    // complete false, not as an exception.
    if (request.idleLimit.count() > 0) head.setTransferTimeout(static_cast<int>(request.idleLimit.count()));
    QNetworkReply* reply = manager->get(head);

    // An aborted reply reports only that it was cancelled, so these fields keep the actual reason.
    // A status of 0 means that no final answer has been recorded.
    struct Progress {
        int status = 0;
        bool headed = false;
        bool timedOut = false;
        bool stopped = false;
        QString refused;
    };
    auto progress = std::make_shared<Progress>();
    const QPointer<QNetworkReply> guarded(reply);
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [progress, guarded] {
        progress->timedOut = true;
        if (guarded) guarded->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [limit, request] {
        // The timer starts with both limits, by default 10 s + 15 s = 25 s, and falls to 15 s once
        // the request is out. A timer already stopped by the head is not started again.
        if (limit->isActive()) limit->start(request.headLimit);
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [progress, guarded, request](const QUrl& target) {
        if (!guarded) return;
        if (request.redirectAllowed(target)) {
            emit guarded->redirectAllowed();
            return;
        }
        // The address ends up in an error text, so user names, passwords and the query are cut
        // off.
        progress->refused = target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        guarded->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [progress, guarded, limit, request] {
        const auto status = guarded->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        const int code = status.toInt();
        // A redirect being followed is not the answer yet.
        if (request.redirectAllowed && code >= 300 && code < 400) return;
        progress->status = code;
        limit->stop();
        if (code == 200 && !progress->headed) {
            progress->headed = true;
            const auto length = guarded->header(QNetworkRequest::ContentLengthHeader);
            if (request.onHead) request.onHead(length.isValid() ? length.toLongLong() : -1);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [progress, guarded, request] {
        if (!guarded || progress->stopped) return;
        const QByteArray chunk = guarded->readAll();
        // The bytes have been read by now, so the body of a status other than 200 is dropped
        // instead of piling up in the reply.
        if (!progress->headed || chunk.isEmpty()) return;
        if (request.onChunk && !request.onChunk(chunk)) {
            progress->stopped = true;
            guarded->abort();
        }
    });
    limit->start(request.connectLimit + request.headLimit);
    if (!reply->isFinished()) {
        auto waiter = qCoro(reply);
        auto finished = waiter.waitForFinished();
        co_await finished;
    }
    limit->stop();
    // The last bytes may still wait in the reply when it finishes.
    if (progress->headed && !progress->stopped && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (request.onChunk && !request.onChunk(rest)) progress->stopped = true;
    }
    if (progress->status == 0) {
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) progress->status = status.toInt();
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->deleteLater();

    if (!progress->refused.isEmpty()) throw ReleaseHttpError("redirect refused: " + progress->refused.toStdString());
    if (progress->stopped) throw ReleaseHttpError("stopped");
    if (progress->timedOut) throw ReleaseHttpError("timed out");
    if (progress->status == 0) throw ReleaseHttpError(errorText.toStdString());
    // A body that broke off after a good head; a status that is not 200 is its caller's to judge.
    const bool broken = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    co_return StreamedResult{progress->status, !(progress->status == 200 && broken), broken ? errorText : QString()};
}

}  // namespace zarvo
