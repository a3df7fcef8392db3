#pragma once

#include "tavrikcore/grpc/core_channel.h"
#include "tavrikcore/grpc/grpc_error.h"
#include "tavrikcore/grpc/server_stream.h"

#include "v2/tcore/core.grpc.pb.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zarvo {

// The client of the core's service "tcore.Core". Unary calls yield on the main thread; streams
// deliver on the main thread through their handlers. Calls already started keep running when the
// client is dropped.
class CoreClient {
public:
    explicit CoreClient(CoreChannel channel);

    QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> start(tcore::StartRequest request, CallOptions options = {});
    QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> restart(tcore::StartRequest request, CallOptions options = {});
    QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> stop(tcommon::Empty request, CallOptions options = {});
    QCoro::Task<GrpcResult<tcore::ParseResponse>> parse(tcore::ParseRequest request, CallOptions options = {});
    QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> changeTavrikSettings(tcore::ChangeTavrikSettingsRequest request,
                                                                          CallOptions options = {});
    QCoro::Task<GrpcResult<tcommon::Response>> selectOutbound(tcore::SelectOutboundRequest request,
                                                              CallOptions options = {});
    QCoro::Task<GrpcResult<tcommon::Response>> urlTest(tcore::UrlTestRequest request, CallOptions options = {});
    QCoro::Task<GrpcResult<tcore::LANIPResponse>> getLANIP(tcommon::Empty request, CallOptions options = {});

    StreamSubscription coreInfoListener(tcommon::Empty request, StreamHandlers<tcore::CoreInfoResponse> handlers,
                                        CallOptions options = {});
    StreamSubscription logListener(tcore::LogRequest request, StreamHandlers<tcore::LogMessage> handlers,
                                   CallOptions options = {});
    StreamSubscription outboundsInfo(tcommon::Empty request, StreamHandlers<tcore::OutboundGroupList> handlers,
                                     CallOptions options = {});
    StreamSubscription mainOutboundsInfo(tcommon::Empty request, StreamHandlers<tcore::OutboundGroupList> handlers,
                                         CallOptions options = {});
    // "OutboundsInfo" read for its first group only (none, a null pointer, when the list is empty),
    // the newest state only. Each list is read on an arena and freed on gRPC's thread; the first
    // group is copied there onto an arena of its own, so a group of tens of thousands of outbounds
    // is held in a few large blocks, and freed off the main thread with the heap trimmed after it.
    StreamSubscription firstOutboundGroup(tcommon::Empty request,
                                          StreamHandlers<std::shared_ptr<const tcore::OutboundGroup>> handlers,
                                          CallOptions options = {});

private:
    CoreChannel _channel;
    std::shared_ptr<tcore::Core::Stub> _stub;
};

}  // namespace zarvo
