/*
 * Turns calls of the core's gRPC service into tasks for single answers and subscriptions for
 * streams. A method only picks the stub's callback method and the message types; unaryCall and
 * serverStream get the channel, the request and a lambda that starts the call. The lambdas share
 * ownership of the stub, so it outlives a client dropped during a call. Streams of outbound groups
 * ask for the newest state only, and one of them cuts each list down to its first group.
 */
#include "tavrikcore/core_client.h"

#include "tavrikcore/grpc/unary_call.h"
#include "utils/background_release.h"

namespace zarvo {

using Stub = tcore::Core::Stub;

// The stub is built from the member, as the parameter has been moved from by then. This needs
// _channel declared before _stub in the class, since members are initialised in declaration order.
CoreClient::CoreClient(CoreChannel channel)
    : _channel(std::move(channel)), _stub(tcore::Core::NewStub(_channel.channel())) {}

// Each method names the stub's callback method once; the call layer does the rest.
#define ZARVO_CORE_UNARY(method, Response, request, options)                                           \
    unaryCall<Response>(_channel, std::move(request), options,                                         \
                        [stub = _stub](auto* context, auto* req, auto* resp, auto done) {              \
                            stub->async()->method(context, req, resp, std::move(done));                \
                        })

// The variadic part is an optional StreamDelivery: __VA_OPT__ adds the comma only when one is
// given, so coreInfoListener's call ends at options and takes serverStream's default.
#define ZARVO_CORE_STREAM(method, Response, request, handlers, options, ...)                          \
    serverStream<Response>(                                                                            \
        _channel, std::move(request), std::move(handlers),                                             \
        [stub = _stub](auto* context, auto* req, auto* reactor) { stub->async()->method(context, req, reactor); }, \
        options __VA_OPT__(,) __VA_ARGS__)

// Not a coroutine itself: it returns the task that unaryCall makes and moves its by-value request
// on, as the other unary methods do.
QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> CoreClient::start(tcore::StartRequest request, CallOptions options) {
    return ZARVO_CORE_UNARY(Start, tcore::CoreInfoResponse, request, options);
}

QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> CoreClient::restart(tcore::StartRequest request, CallOptions options) {
    return ZARVO_CORE_UNARY(Restart, tcore::CoreInfoResponse, request, options);
}

QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> CoreClient::stop(tcommon::Empty request, CallOptions options) {
    return ZARVO_CORE_UNARY(Stop, tcore::CoreInfoResponse, request, options);
}

QCoro::Task<GrpcResult<tcore::ParseResponse>> CoreClient::parse(tcore::ParseRequest request, CallOptions options) {
    return ZARVO_CORE_UNARY(Parse, tcore::ParseResponse, request, options);
}

QCoro::Task<GrpcResult<tcore::CoreInfoResponse>> CoreClient::changeTavrikSettings(
    tcore::ChangeTavrikSettingsRequest request, CallOptions options) {
    return ZARVO_CORE_UNARY(ChangeTavrikSettings, tcore::CoreInfoResponse, request, options);
}

QCoro::Task<GrpcResult<tcommon::Response>> CoreClient::selectOutbound(tcore::SelectOutboundRequest request,
                                                                     CallOptions options) {
    return ZARVO_CORE_UNARY(SelectOutbound, tcommon::Response, request, options);
}

QCoro::Task<GrpcResult<tcommon::Response>> CoreClient::urlTest(tcore::UrlTestRequest request, CallOptions options) {
    return ZARVO_CORE_UNARY(UrlTest, tcommon::Response, request, options);
}

QCoro::Task<GrpcResult<tcore::LANIPResponse>> CoreClient::getLANIP(tcommon::Empty request, CallOptions options) {
    return ZARVO_CORE_UNARY(GetLANIP, tcore::LANIPResponse, request, options);
}

StreamSubscription CoreClient::coreInfoListener(tcommon::Empty request,
                                                StreamHandlers<tcore::CoreInfoResponse> handlers,
                                                CallOptions options) {
    return ZARVO_CORE_STREAM(CoreInfoListener, tcore::CoreInfoResponse, request, handlers, options);
}

StreamSubscription CoreClient::logListener(tcore::LogRequest request, StreamHandlers<tcore::LogMessage> handlers,
                                           CallOptions options) {
    // No delivery is named: a log message is not replaced by the next, so keeping only the newest
    // would lose messages.
    return ZARVO_CORE_STREAM(LogListener, tcore::LogMessage, request, handlers, options);
}

StreamSubscription CoreClient::outboundsInfo(tcommon::Empty request,
                                             StreamHandlers<tcore::OutboundGroupList> handlers, CallOptions options) {
    // Each message is every group whole: a reader that falls behind takes only the newest.
    return ZARVO_CORE_STREAM(OutboundsInfo, tcore::OutboundGroupList, request, handlers, options, StreamDelivery::newest);
}

StreamSubscription CoreClient::mainOutboundsInfo(tcommon::Empty request,
                                                 StreamHandlers<tcore::OutboundGroupList> handlers,
                                                 CallOptions options) {
    // A slow reader may miss intermediate lists here too, as with outboundsInfo.
    return ZARVO_CORE_STREAM(MainOutboundsInfo, tcore::OutboundGroupList, request, handlers, options, StreamDelivery::newest);
}

namespace {

// A copy of `group` on an arena of its own, freed on a worker (then the heap is trimmed).
std::shared_ptr<const tcore::OutboundGroup> onOwnArena(const tcore::OutboundGroup& group) {
    google::protobuf::ArenaOptions options;
    // Blocks grow as the arena fills, up to this cap of 1 << 20 = 1,048,576 bytes, so a large
    // group needs few of them.
    options.max_block_size = 1 << 20;
    const auto arena = ownedReleasedInBackground(new google::protobuf::Arena(options));
    // The arena owns the message, so the copy must not be deleted on its own.
    auto* copy = google::protobuf::Arena::CreateMessage<tcore::OutboundGroup>(arena.get());
    copy->CopyFrom(group);
    // Points at the message but shares the arena's reference count: dropping the last copy of this
    // pointer releases the arena and the group with it.
    return std::shared_ptr<const tcore::OutboundGroup>(arena, copy);
}

}  // namespace

StreamSubscription CoreClient::firstOutboundGroup(tcommon::Empty request,
                                                  StreamHandlers<std::shared_ptr<const tcore::OutboundGroup>> handlers,
                                                  CallOptions options) {
    using Group = std::shared_ptr<const tcore::OutboundGroup>;
    // The group is copied because the list it sits in does not outlive the reading. A list of
    // three groups yields a copy of items(0) alone; an empty one yields null, which the handlers
    // must expect.
    StreamReading<tcore::OutboundGroupList, Group> reading{
        [](tcore::OutboundGroupList& list) -> Group { return list.items_size() > 0 ? onOwnArena(list.items(0)) : nullptr; }, true};
    // Written out because the macro has no place for a reading or a second type; it calls the same
    // OutboundsInfo method as outboundsInfo.
    return serverStream<tcore::OutboundGroupList, Group>(
        _channel, std::move(request), std::move(handlers),
        [stub = _stub](auto* context, auto* req, auto* reactor) { stub->async()->OutboundsInfo(context, req, reactor); },
        std::move(reading), options, StreamDelivery::newest);
}

#undef ZARVO_CORE_UNARY
#undef ZARVO_CORE_STREAM

}  // namespace zarvo
