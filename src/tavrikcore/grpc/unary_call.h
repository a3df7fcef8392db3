#pragma once

#include "core/state/one_shot.h"
#include "tavrikcore/grpc/core_channel.h"
#include "tavrikcore/grpc/grpc_error.h"
#include "tavrikcore/grpc/main_thread.h"

#include <QCoro/QCoroTask>

#include <grpcpp/client_context.h>

#include <functional>
#include <memory>

namespace zarvo {

// Starts one unary call on gRPC's callback API and yields its response or its error on the Qt
// main thread. `invoke(context, request, response, done)` starts the method on a stub, for example
// `stub->async()->Start(context, request, response, std::move(done))`.
//
// The call's state lives until gRPC has called back, so the task may be dropped at any time. The
// reply slot is only filled on the main thread; gRPC's thread merely holds a copy of it.
template <class Response, class Request, class Invoke>
QCoro::Task<GrpcResult<Response>> unaryCall(CoreChannel channel, Request request, CallOptions options, Invoke invoke) {
    struct Call {
        std::unique_ptr<grpc::ClientContext> context;
        Request request;
        Response response;
    };
    auto call = std::make_shared<Call>(Call{channel.newContext(options), std::move(request), Response{}});
    state::OneShot<GrpcResult<Response>> reply;
    std::function<void(grpc::Status)> done = [call, reply](grpc::Status status) {
        // On a gRPC thread: take the outcome and hand it to the main thread, nothing else.
        GrpcResult<Response> result = status.ok() ? GrpcResult<Response>(std::move(call->response))
                                                  : GrpcResult<Response>(std::unexpect, GrpcError::fromStatus(status));
        postToMainThread([reply, result = std::move(result)]() mutable { reply.set(std::move(result)); });
    };
    invoke(call->context.get(), &call->request, &call->response, std::move(done));
    GrpcResult<Response>& result = co_await reply;
    co_return std::move(result);
}

}  // namespace zarvo
