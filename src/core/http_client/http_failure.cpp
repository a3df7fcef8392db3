/*
 * Builds the one-line text of a failed request: the name of its kind, then the status and the
 * message when there are any.
 */
#include "core/http_client/http_failure.h"

namespace zarvo {

QString httpFailureKindName(HttpFailureKind kind) {
    switch (kind) {
    case HttpFailureKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout: return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badCertificate: return QStringLiteral("badCertificate");
    case HttpFailureKind::badResponse: return QStringLiteral("badResponse");
    case HttpFailureKind::cancel: return QStringLiteral("cancel");
    case HttpFailureKind::connectionError: return QStringLiteral("connectionError");
    case HttpFailureKind::unknown: return QStringLiteral("unknown");
    }
    // Reached only when `kind` holds a value that is none of the enumerators, such as a cast
    // integer; that path must return a name too.
    return QStringLiteral("unknown");
}

QString HttpFailure::toString() const {
    QString text = QStringLiteral("HttpFailure(kind: ") + httpFailureKindName(kind);
    // The status comes from the attached response; its headers and body stay out of the text.
    if (response) text += QStringLiteral(", status: ") + QString::number(response->statusCode);
    if (message) text += QStringLiteral(", message: ") + *message;
    return text + QLatin1Char(')');
}

}  // namespace zarvo
