#pragma once

#include "tavrikcore/grpc/core_channel.h"
#include "tavrikcore/grpc/grpc_error.h"

#include "v2/hello/hello.grpc.pb.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zarvo {

// The client of the core's service "hello.Hello", used to find out whether the core is serving.
class HelloClient {
public:
    explicit HelloClient(CoreChannel channel);

    QCoro::Task<GrpcResult<hello::HelloResponse>> sayHello(hello::HelloRequest request, CallOptions options = {});

private:
    CoreChannel _channel;
    std::shared_ptr<hello::Hello::Stub> _stub;
};

}  // namespace zarvo
