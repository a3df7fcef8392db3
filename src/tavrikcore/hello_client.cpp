/*
 * Sends a hello request over a stub made once per client and leaves the call's running and its
 * result to unaryCall.
 */
#include "tavrikcore/hello_client.h"

#include "tavrikcore/grpc/unary_call.h"

namespace zarvo {

HelloClient::HelloClient(CoreChannel channel)
    : _channel(std::move(channel)), _stub(hello::Hello::NewStub(_channel.channel())) {}

QCoro::Task<GrpcResult<hello::HelloResponse>> HelloClient::sayHello(hello::HelloRequest request,
                                                                     CallOptions options) {
    // The lambda takes its own share of the stub, so the task does not rely on this client staying
    // alive.
    return unaryCall<hello::HelloResponse>(_channel, std::move(request), options,
                                           [stub = _stub](auto* context, auto* req, auto* resp, auto done) {
                                               stub->async()->SayHello(context, req, resp, std::move(done));
                                           });
}

}  // namespace zarvo
