/*
 * Builds the gRPC channel to the core and the context of each call on it. Both ways of opening
 * share the target and the receive limit and differ only in whether connections are shared.
 */
#include "tavrikcore/grpc/core_channel.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/security/credentials.h>

namespace zarvo {

CoreChannel::CoreChannel(std::shared_ptr<grpc::Channel> channel, std::string secret)
    : _channel(std::move(channel)), _secret(std::move(secret)) {}

namespace {
std::string targetOf(const QString& host, quint16 port) {
    return (host + QLatin1Char(':') + QString::number(port)).toStdString();
}

grpc::ChannelArguments channelArguments() {
    grpc::ChannelArguments arguments;
    arguments.SetMaxReceiveMessageSize(CoreChannel::kMaxReceiveBytes);
    return arguments;
}
}  // namespace

CoreChannel CoreChannel::open(const QString& host, quint16 port, std::string secret) {
    return CoreChannel(grpc::CreateCustomChannel(targetOf(host, port), grpc::InsecureChannelCredentials(), channelArguments()),
                       std::move(secret));
}

CoreChannel CoreChannel::openFresh(const QString& host, quint16 port, std::string secret) {
    grpc::ChannelArguments arguments = channelArguments();
    // Keeps this channel out of gRPC's global subchannel pool, where channels with the same target
    // and arguments share a connection and its backoff.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    return CoreChannel(grpc::CreateCustomChannel(targetOf(host, port), grpc::InsecureChannelCredentials(), arguments),
                       std::move(secret));
}

std::unique_ptr<grpc::ClientContext> CoreChannel::newContext(const CallOptions& options) const {
    auto context = std::make_unique<grpc::ClientContext>();
    context->AddMetadata(kSecretMetadataKey, _secret);
    // The deadline is a point in time counted from here, so a context made early loses part of its
    // limit.
    if (options.timeout) context->set_deadline(std::chrono::system_clock::now() + *options.timeout);
    return context;
}

}  // namespace zarvo
