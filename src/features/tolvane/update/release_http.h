#pragma once

// The updater's two HTTP requests, each on a plain client of its own (directly, closed when done):
// a GET whose body arrives in chunks, with time limits for connecting and for the response head.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace zarvo {

// The request failed before a status arrived, or its body broke off.
class ReleaseHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StreamedGet {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds connectLimit{10000};
    std::chrono::milliseconds headLimit{15000};
    // The longest pause within the body; zero for none.
    std::chrono::milliseconds idleLimit{0};
    // Whether a redirect to the address is followed; without it, a redirect is the answer.
    std::function<bool(const QUrl&)> redirectAllowed;
    // Called once with the announced length (-1 when none) when the status is 200.
    std::function<void(qint64 length)> onHead;
    // Called with each piece of a 200 body in order; false stops the request.
    std::function<bool(const QByteArray& chunk)> onChunk;
};

struct StreamedResult {
    int status = 0;
    // False when a 200 body broke off before its end.
    bool complete = true;
    QString error;
};

// Sends the request and gives the status; the body reaches `onChunk` only with status 200. Throws
// ReleaseHttpError when no status came, a redirect was refused or `onChunk` stopped the request.
QCoro::Task<StreamedResult> streamGet(StreamedGet request);

}  // namespace zarvo
