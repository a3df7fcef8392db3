/*
 * Carries a gRPC status in Qt types and words it for logs. The code is kept as a plain integer, so
 * errors compare by value, and `codeName` turns it back into gRPC's name whenever text is needed.
 */
#include "tavrikcore/grpc/grpc_error.h"

namespace zarvo {

GrpcError GrpcError::fromStatus(const grpc::Status& status) {
    return GrpcError{static_cast<int>(status.error_code()), QString::fromStdString(status.error_message())};
}

QString GrpcError::codeName() const {
    // Covers the codes 0 to 16 that gRPC defines; UNKNOWN (2) is one of them and is not the
    // fallback.
    switch (static_cast<grpc::StatusCode>(code)) {
    case grpc::StatusCode::OK: return QStringLiteral("OK");
    case grpc::StatusCode::CANCELLED: return QStringLiteral("CANCELLED");
    case grpc::StatusCode::UNKNOWN: return QStringLiteral("UNKNOWN");
    case grpc::StatusCode::INVALID_ARGUMENT: return QStringLiteral("INVALID_ARGUMENT");
    case grpc::StatusCode::DEADLINE_EXCEEDED: return QStringLiteral("DEADLINE_EXCEEDED");
    case grpc::StatusCode::NOT_FOUND: return QStringLiteral("NOT_FOUND");
    case grpc::StatusCode::ALREADY_EXISTS: return QStringLiteral("ALREADY_EXISTS");
    case grpc::StatusCode::PERMISSION_DENIED: return QStringLiteral("PERMISSION_DENIED");
    case grpc::StatusCode::RESOURCE_EXHAUSTED: return QStringLiteral("RESOURCE_EXHAUSTED");
    case grpc::StatusCode::FAILED_PRECONDITION: return QStringLiteral("FAILED_PRECONDITION");
    case grpc::StatusCode::ABORTED: return QStringLiteral("ABORTED");
    case grpc::StatusCode::OUT_OF_RANGE: return QStringLiteral("OUT_OF_RANGE");
    case grpc::StatusCode::UNIMPLEMENTED: return QStringLiteral("UNIMPLEMENTED");
    case grpc::StatusCode::INTERNAL: return QStringLiteral("INTERNAL");
    case grpc::StatusCode::UNAVAILABLE: return QStringLiteral("UNAVAILABLE");
    case grpc::StatusCode::DATA_LOSS: return QStringLiteral("DATA_LOSS");
    case grpc::StatusCode::UNAUTHENTICATED: return QStringLiteral("UNAUTHENTICATED");
    // A number outside that range stays readable in the name: 42 gives "UNKNOWN_CODE_42".
    default: return QStringLiteral("UNKNOWN_CODE_%1").arg(code);
    }
}

QString GrpcError::toString() const {
    // Both the number and its name are written, and an empty message still leaves its label, as in
    // "message: )".
    return QStringLiteral("gRPC Error (code: ") + QString::number(code) + QStringLiteral(", codeName: ") +
           codeName() + QStringLiteral(", message: ") + message + QStringLiteral(")");
}

}  // namespace zarvo
