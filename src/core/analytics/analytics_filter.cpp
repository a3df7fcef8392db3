/*
 * Decides by the kind of error what may be logged and what may be sent, and blanks the user on the
 * way out. The log integration asks canLogEvent first; the before-send filter then asks the
 * stricter canSendEvent.
 */
#include "core/analytics/analytics_filter.h"

#include "core/http_client/http_failure.h"

#include <QAbstractSocket>
#include <QNetworkReply>

namespace zarvo {

bool canSendEvent(const std::optional<ErrorObject>& error) {
    if (!error) return true;
    // The recursion looks through nested wrappers, so an HttpFailure inside an unexpected failure
    // is refused just like a bare one.
    if (error->isUnexpected()) return canSendEvent(error->unexpectedError());
    if (error->is<HttpFailure>()) return false;
    // Socket errors, HTTP protocol errors and TLS handshake errors as the network stack gives them.
    if (error->is<QAbstractSocket::SocketError>() || error->is<QNetworkReply::NetworkError>()) return false;
    if (error->isExpected()) return false;
    if (error->isExpectedMeasured()) return false;
    return true;
}

bool canLogEvent(const std::optional<ErrorObject>& error) {
    // This test has to come before canSendEvent, which refuses the same failures.
    if (error && error->isExpectedMeasured()) return true;
    return canSendEvent(error);
}

QCoro::Task<std::optional<ReportEvent>> analyticsBeforeSend(ReportEvent event, ReportHint) {
    if (!canSendEvent(event.error)) co_return std::nullopt;
    event.user = ReportUser{QString(), QString(), QString(), QStringLiteral("0.0.0.0")};
    co_return event;
}

}  // namespace zarvo
