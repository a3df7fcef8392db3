/*
 * Serves the gRPC calls of the core and of the greeting service through one shared gate. A unary
 * handler gives the gate its method name, its response and a lambda; the gate checks the secret,
 * then looks for an answer put in place by a test, and only then runs the lambda, usually a single
 * call on the model. A stream takes the same first two steps, after which its writer is registered
 * with the model, which feeds it from then on. The handlers hold no state of their own, so what
 * concurrent calls share is the model behind the gate.
 */
#include "core_services.h"

#include <google/protobuf/util/json_util.h>

#include <exception>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tavrik_core {

namespace {

// Equal texts, compared without an early exit, so the time taken tells nothing about the secret.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    const size_t length = std::max(a.size(), b.size());
    // A difference in length has to count by itself, because the shorter text is padded with zero
    // bytes below: "ab" and "ab" followed by a zero byte would otherwise compare equal.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        // Differences are gathered with OR, so a later equal byte cannot clear an earlier
        // mismatch.
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

// One status for both cases: the client is not told whether the secret was absent or wrong.
const grpc::Status kUnauthenticated(grpc::StatusCode::UNAUTHENTICATED, "missing or wrong core secret");

// A unary call that is never answered; it ends when the client gives up.
class HangingReactor final : public grpc::ServerUnaryReactor {
public:
    // A passed deadline reaches the server as a cancel too, so both ways of giving up end here.
    // Without this Finish the call would never complete and OnDone would never run.
    void OnCancel() override { Finish(grpc::Status::CANCELLED); }
    // gRPC calls this last, once it no longer uses the reactor, which makes it the one place where
    // the object can be deleted.
    void OnDone() override { delete this; }
};

// Takes the first IPv4 address, in the system's order, of an interface that is up and not
// loopback. The result is empty when the list cannot be read or holds no such address.
std::string firstLanIpv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (auto* entry = list; entry && found.empty(); entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) found = text;
    }
    // The loop has no early return, so the list is freed on every path; `found` is a copy and
    // outlives it.
    freeifaddrs(list);
    return found;
}

// Handlers whose whole answer is the model's: the response, and OK.
template <class Response>
grpc::Status answered(Response* response, Response value) {
    *response = std::move(value);
    // The call's status is OK whatever the message says. An exception from the model is thrown
    // while the argument is evaluated, before this function starts, and becomes INTERNAL in
    // CallGate::unary.
    return grpc::Status::OK;
}

}  // namespace

// The metadata value is not null-terminated, so the view is built from its pointer and size. A
// call without the key is refused before any comparison.
bool CallGate::authorised(const grpc::CallbackServerContext* context) const {
    const auto& metadata = context->client_metadata();
    const auto found = metadata.find(kSecretMetadataKey);
    if (found == metadata.end()) return false;
    return constantTimeEquals(std::string_view(found->second.data(), found->second.size()), _secret);
}

// The same comparison for a secret that arrives as a plain string and not in a call's metadata.
bool CallGate::sameSecret(const std::string& secret) const { return constantTimeEquals(secret, _secret); }

// The default reactor belongs to the context and must not be deleted here. A call has just one and
// it can be finished only once, so each path through `unary` ends in a single `answer`.
grpc::ServerUnaryReactor* CallGate::answer(grpc::CallbackServerContext* context, const grpc::Status& status) const {
    auto* reactor = context->DefaultReactor();
    reactor->Finish(status);
    return reactor;
}

// No owner keeps the pointer: the reactor deletes itself in OnDone.
grpc::ServerUnaryReactor* CallGate::hang() const { return new HangingReactor(); }

// The body is in this source file, next to the services that use it; a use from another source
// file would need it moved to the header. `handle` runs before this returns, so the lambdas may
// capture the handler's locals by reference.
template <class Response, class Handle>
grpc::ServerUnaryReactor* CallGate::unary(grpc::CallbackServerContext* context, const char* method,
                                          Response* response, Handle handle) const {
    // The secret comes before the forced answer, so a refused call does not take an answer meant
    // for the next accepted one.
    if (!authorised(context)) return answer(context, kUnauthenticated);
    if (auto forced = _model.takeForced(method)) {
        // The order sets the precedence: `hang` beats a reply, and a reply beats a code. A forced
        // code 14 with no reply ends the call as UNAVAILABLE with the given message, while code 0
        // with neither falls through to the real handler.
        if (forced->hang) return hang();
        if (forced->replyJson) {
            if (!google::protobuf::util::JsonStringToMessage(*forced->replyJson, response).ok())
                return answer(context, grpc::Status(grpc::StatusCode::INTERNAL, "scripted reply is not valid"));
            return answer(context, grpc::Status::OK);
        }
        if (forced->code != 0)
            return answer(context, grpc::Status(static_cast<grpc::StatusCode>(forced->code), forced->message));
    }
    // No exception leaves a handler: gRPC would answer UNIMPLEMENTED with no message.
    try {
        return answer(context, handle());
    } catch (const std::exception& e) {
        _model.log(tcore::ERROR, std::string(method) + " failed: " + e.what());
        return answer(context, grpc::Status(grpc::StatusCode::INTERNAL, std::string(method) + " failed: " + e.what()));
    } catch (...) {
        return answer(context, grpc::Status(grpc::StatusCode::INTERNAL, std::string(method) + " failed"));
    }
}

// Unlike a unary call, a stream heeds only a non-zero forced code. A forced answer with `hang` or
// `replyJson` and code 0 lets it open as usual.
template <class Message, class Attach>
grpc::ServerWriteReactor<Message>* CallGate::stream(grpc::CallbackServerContext* context, const char* method,
                                                    Attach attach) const {
    CoreModel& model = _model;
    // The callback refers to the model itself, not to the gate, so the model has to outlive each
    // open stream. It is set before the checks, so a writer that is refused and never registered
    // carries it too.
    auto* writer = new StreamWriter<Message>([&model](StreamWriter<Message>* done) { model.removeWriter(done); });
    if (!authorised(context)) {
        writer->finish(kUnauthenticated);
        return writer;
    }
    if (auto forced = _model.takeForced(method); forced && forced->code != 0) {
        writer->finish(grpc::Status(static_cast<grpc::StatusCode>(forced->code), forced->message));
        return writer;
    }
    // Registration comes last: from here on the model may write to the stream, so a refused writer
    // must not get this far.
    attach(writer);
    return writer;
}

// ---- tcore.Core -----------------------------------------------------------------------------

grpc::ServerUnaryReactor* CoreService::Start(grpc::CallbackServerContext* context, const tcore::StartRequest* request,
                                             tcore::CoreInfoResponse* response) {
    // The name given to the gate is the key under which a test forces an answer, and it also opens
    // the failure texts; it has to match the name the test uses.
    return _gate.unary(context, "Start", response, [&] { return answered(response, _gate.model().start(*request)); });
}

grpc::ServerUnaryReactor* CoreService::Restart(grpc::CallbackServerContext* context,
                                               const tcore::StartRequest* request, tcore::CoreInfoResponse* response) {
    return _gate.unary(context, "Restart", response, [&] {
        return answered(response, _gate.model().restart(*request));
    });
}

grpc::ServerUnaryReactor* CoreService::Stop(grpc::CallbackServerContext* context, const tcommon::Empty*,
                                            tcore::CoreInfoResponse* response) {
    return _gate.unary(context, "Stop", response, [&] { return answered(response, _gate.model().stop()); });
}

grpc::ServerUnaryReactor* CoreService::Parse(grpc::CallbackServerContext* context, const tcore::ParseRequest* request,
                                             tcore::ParseResponse* response) {
    return _gate.unary(context, "Parse", response, [&] { return answered(response, _gate.model().parse(*request)); });
}

grpc::ServerUnaryReactor* CoreService::ChangeTavrikSettings(grpc::CallbackServerContext* context,
                                                            const tcore::ChangeTavrikSettingsRequest* request,
                                                            tcore::CoreInfoResponse* response) {
    return _gate.unary(context, "ChangeTavrikSettings", response, [&] {
        return answered(response, _gate.model().changeSettings(request->tavriksettingsjson()));
    });
}

grpc::ServerUnaryReactor* CoreService::SelectOutbound(grpc::CallbackServerContext* context,
                                                      const tcore::SelectOutboundRequest* request,
                                                      tcommon::Response* response) {
    return _gate.unary(context, "SelectOutbound", response, [&] {
        return answered(response, _gate.model().selectOutbound(*request));
    });
}

grpc::ServerUnaryReactor* CoreService::UrlTest(grpc::CallbackServerContext* context,
                                               const tcore::UrlTestRequest* request, tcommon::Response* response) {
    return _gate.unary(context, "UrlTest", response, [&] {
        return answered(response, _gate.model().urlTest(*request));
    });
}

grpc::ServerUnaryReactor* CoreService::GetLANIP(grpc::CallbackServerContext* context, const tcommon::Empty*,
                                                tcore::LANIPResponse* response) {
    return _gate.unary(context, "GetLANIP", response, [&] {
        const auto configured = _gate.model().lanIp();
        // An address set on the model wins over the machine's own. One set to an empty text also
        // counts as set, so the interfaces are not searched and the call ends with NOT_FOUND.
        const auto ip = configured ? *configured : firstLanIpv4();
        if (ip.empty()) return grpc::Status(grpc::StatusCode::NOT_FOUND, "no IPv4 address outside loopback");
        response->set_ip(ip);
        return grpc::Status::OK;
    });
}

grpc::ServerWriteReactor<tcore::CoreInfoResponse>* CoreService::CoreInfoListener(grpc::CallbackServerContext* context,
                                                                                 const tcommon::Empty*) {
    return _gate.stream<tcore::CoreInfoResponse>(context, "CoreInfoListener",
                                                 [this](StatusWriter* writer) { _gate.model().addStatusWriter(writer); });
}

grpc::ServerWriteReactor<tcore::LogMessage>* CoreService::LogListener(grpc::CallbackServerContext* context,
                                                                      const tcore::LogRequest* request) {
    // Each log reader has its own level, which the model keeps beside the writer.
    const auto level = request->level();
    return _gate.stream<tcore::LogMessage>(
        context, "LogListener", [this, level](LogWriter* writer) { _gate.model().addLogWriter(writer, level); });
}

grpc::ServerWriteReactor<tcore::OutboundGroupList>* CoreService::OutboundsInfo(grpc::CallbackServerContext* context,
                                                                               const tcommon::Empty*) {
    return _gate.stream<tcore::OutboundGroupList>(context, "OutboundsInfo",
                                                  [this](GroupsWriter* writer) { _gate.model().addGroupsWriter(writer); });
}

grpc::ServerWriteReactor<tcore::OutboundGroupList>* CoreService::MainOutboundsInfo(
    grpc::CallbackServerContext* context, const tcommon::Empty*) {
    // Both group streams use the same writer type, so the compiler would not notice the wrong
    // registration; the add method alone decides whether a reader gets the full groups or the main
    // ones.
    return _gate.stream<tcore::OutboundGroupList>(context, "MainOutboundsInfo",
                                                  [this](GroupsWriter* writer) { _gate.model().addMainGroupsWriter(writer); });
}

// ---- hello.Hello ----------------------------------------------------------------------------

grpc::ServerUnaryReactor* HelloService::SayHello(grpc::CallbackServerContext* context,
                                                 const hello::HelloRequest* request, hello::HelloResponse* response) {
    return _gate.unary(context, "SayHello", response, [&] {
        // Needs nothing from the model, yet passes the gate like the rest: the name "Ann" gets
        // "hello Ann" only with the right secret.
        response->set_message("hello " + request->name());
        return grpc::Status::OK;
    });
}

}  // namespace tavrik_core
