#pragma once

#include <QString>

#include <grpcpp/support/status.h>

#include <expected>
#include <optional>

namespace zarvo {

// A failed gRPC call: the status code and the server's (or the transport's) message.
struct GrpcError {
    int code = 0;
    QString message;

    static GrpcError fromStatus(const grpc::Status& status);

    bool is(grpc::StatusCode c) const { return code == static_cast<int>(c); }
    // "UNAVAILABLE", "UNKNOWN", ...
    QString codeName() const;
    // "gRPC Error (code: 14, codeName: UNAVAILABLE, message: failed to connect)"
    QString toString() const;
    // The message for the error presenter, which shows it alone; none when it is empty.
    std::optional<QString> rpcMessage() const {
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    }

    bool operator==(const GrpcError&) const = default;
};

template <class T>
using GrpcResult = std::expected<T, GrpcError>;

}  // namespace zarvo
