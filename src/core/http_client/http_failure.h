#pragma once

#include "core/http_client/http_response.h"

#include <QString>

#include <optional>

namespace zarvo {

// The kinds of failure of an HTTP request.
enum class HttpFailureKind {
    connectionTimeout,  // no connection within the time limit
    sendTimeout,        // the request could not be sent within the time limit
    receiveTimeout,     // no data arrived within the time limit
    badCertificate,     // the server's certificate was refused
    badResponse,        // the server answered with a status outside 2xx (the response is attached)
    cancel,             // the request was cancelled through its cancel token
    connectionError,    // the connection failed (refused, reset, host not found, TLS handshake)
    unknown,            // anything else (a malformed URL, an unreadable body, a file that cannot be written)
};

// "connectionTimeout", "badResponse", ...
QString httpFailureKindName(HttpFailureKind kind);

// A failed HTTP request. Its text form never holds the URL (URLs carry credentials and tokens).
struct HttpFailure {
    HttpFailureKind kind = HttpFailureKind::unknown;
    // What went wrong, in words, when known.
    std::optional<QString> message;
    // For bad responses: the response that was refused, its body included.
    std::optional<HttpResponse<QByteArray>> response;
    // The input could not be read (a malformed URL, a body that does not decode): retrying cannot help.
    bool formatError = false;

    static HttpFailure of(HttpFailureKind kind, std::optional<QString> message = std::nullopt) {
        return HttpFailure{kind, std::move(message), std::nullopt, false};
    }
    static HttpFailure format(QString message) {
        return HttpFailure{HttpFailureKind::unknown, std::move(message), std::nullopt, true};
    }

    std::optional<int> statusCode() const {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }

    bool operator==(const HttpFailure&) const = default;
    // "HttpFailure(kind: badResponse, status: 404, message: ...)"
    QString toString() const;
};

}  // namespace zarvo
