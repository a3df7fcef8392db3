#pragma once

#include <QString>

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zarvo {

// Options of one call.
struct CallOptions {
    // The call's time limit; none means the call may take as long as it needs.
    std::optional<std::chrono::milliseconds> timeout;
};

// A plain HTTP/2 channel to the core on loopback together with the per-launch secret. Every call
// made through it carries the secret as the "core-secret" metadata entry, so the core can tell its
// own application from any other local program.
class CoreChannel {
public:
    static constexpr const char* kSecretMetadataKey = "core-secret";
    // The largest message the app takes from the core: the outbound lists of a profile with tens of
    // thousands of outbounds run past gRPC's default of 4 MB.
    static constexpr int kMaxReceiveBytes = 64 * 1024 * 1024;

    CoreChannel(std::shared_ptr<grpc::Channel> channel, std::string secret);

    // An unencrypted channel to host:port with gRPC's default settings but the receive limit.
    static CoreChannel open(const QString& host, quint16 port, std::string secret);
    // The same with a connection of its own: it never waits out the reconnect pause that an
    // earlier failed attempt on the address left behind (gRPC shares connections across channels).
    static CoreChannel openFresh(const QString& host, quint16 port, std::string secret);

    // A fresh context for one call: the secret and, when asked, the deadline.
    std::unique_ptr<grpc::ClientContext> newContext(const CallOptions& options) const;

    const std::shared_ptr<grpc::Channel>& channel() const { return _channel; }

private:
    std::shared_ptr<grpc::Channel> _channel;
    std::string _secret;
};

}  // namespace zarvo
