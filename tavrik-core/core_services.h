/*
 * Declares the gate that calls pass through and the two gRPC services built on it. The services
 * use gRPC's callback interface: a handler returns a reactor at once, and the call ends when that
 * reactor is finished. Both hold a reference to a gate, which in turn refers to the model, so the
 * model must be made first and destroyed last, with the gate outliving the services.
 */
#pragma once

#include "core_model.h"

#include "v2/hello/hello.grpc.pb.h"
#include "v2/tcore/core.grpc.pb.h"

#include <string>

namespace tavrik_core {

// What every call passes first: the per-launch secret, then any answer a test put in place.
class CallGate {
public:
    // gRPC metadata keys are lower case; a key with capitals would not be found.
    static constexpr const char* kSecretMetadataKey = "core-secret";

    // The model is borrowed, while the secret is moved in and stays the same for the gate's
    // lifetime.
    CallGate(CoreModel& model, std::string secret) : _model(model), _secret(std::move(secret)) {}

    // False both when the metadata lacks the key and when its value differs.
    bool authorised(const grpc::CallbackServerContext* context) const;
    bool sameSecret(const std::string& secret) const;
    // A const gate still gives a model that can be changed, since constness does not reach through
    // the reference. This is how services holding a const gate can start or stop the core.
    CoreModel& model() const { return _model; }

    // Answers a unary call: refused without the secret, else a forced answer, else `handle()`
    // (which fills the response and yields the status).
    template <class Response, class Handle>
    grpc::ServerUnaryReactor* unary(grpc::CallbackServerContext* context, const char* method, Response* response,
                                    Handle handle) const;

    // Opens a server stream: refused without the secret, failed by a forced answer, else handed to
    // `attach(writer)`, which registers it with the model.
    template <class Message, class Attach>
    grpc::ServerWriteReactor<Message>* stream(grpc::CallbackServerContext* context, const char* method,
                                              Attach attach) const;

private:
    // Finishes the call at once with `status`; gRPC sends the response message only when that is
    // OK.
    grpc::ServerUnaryReactor* answer(grpc::CallbackServerContext* context, const grpc::Status& status) const;
    // Gives a reactor that stays unfinished until the call is cancelled.
    grpc::ServerUnaryReactor* hang() const;

    // Not owned; handlers and stream callbacks use it for as long as calls are running.
    CoreModel& _model;
    std::string _secret;
};

// gRPC may run these methods on several threads at once. That needs no lock here, because the gate
// is only read and the model does its own locking.
class CoreService final : public tcore::Core::CallbackService {
public:
    // Keeps a reference and no copy, so a temporary gate must not be passed.
    explicit CoreService(const CallGate& gate) : _gate(gate) {}

    grpc::ServerUnaryReactor* Start(grpc::CallbackServerContext* context, const tcore::StartRequest* request,
                                    tcore::CoreInfoResponse* response) override;
    grpc::ServerUnaryReactor* Restart(grpc::CallbackServerContext* context, const tcore::StartRequest* request,
                                      tcore::CoreInfoResponse* response) override;
    grpc::ServerUnaryReactor* Stop(grpc::CallbackServerContext* context, const tcommon::Empty* request,
                                   tcore::CoreInfoResponse* response) override;
    grpc::ServerUnaryReactor* Parse(grpc::CallbackServerContext* context, const tcore::ParseRequest* request,
                                    tcore::ParseResponse* response) override;
    grpc::ServerUnaryReactor* ChangeTavrikSettings(grpc::CallbackServerContext* context,
                                                   const tcore::ChangeTavrikSettingsRequest* request,
                                                   tcore::CoreInfoResponse* response) override;
    grpc::ServerUnaryReactor* SelectOutbound(grpc::CallbackServerContext* context,
                                             const tcore::SelectOutboundRequest* request,
                                             tcommon::Response* response) override;
    grpc::ServerUnaryReactor* UrlTest(grpc::CallbackServerContext* context, const tcore::UrlTestRequest* request,
                                      tcommon::Response* response) override;
    // Answers NOT_FOUND when there is neither a set address nor a usable interface.
    grpc::ServerUnaryReactor* GetLANIP(grpc::CallbackServerContext* context, const tcommon::Empty* request,
                                       tcore::LANIPResponse* response) override;
    // The stream methods return while the stream is still open; messages follow from the model
    // through the registered writer.
    grpc::ServerWriteReactor<tcore::CoreInfoResponse>* CoreInfoListener(grpc::CallbackServerContext* context,
                                                                        const tcommon::Empty* request) override;
    grpc::ServerWriteReactor<tcore::LogMessage>* LogListener(grpc::CallbackServerContext* context,
                                                             const tcore::LogRequest* request) override;
    grpc::ServerWriteReactor<tcore::OutboundGroupList>* OutboundsInfo(grpc::CallbackServerContext* context,
                                                                      const tcommon::Empty* request) override;
    grpc::ServerWriteReactor<tcore::OutboundGroupList>* MainOutboundsInfo(grpc::CallbackServerContext* context,
                                                                          const tcommon::Empty* request) override;

private:
    const CallGate& _gate;
};

// A service without model calls of its own, behind the same gate, so a greeting also shows whether
// the client's secret is accepted.
class HelloService final : public hello::Hello::CallbackService {
public:
    explicit HelloService(const CallGate& gate) : _gate(gate) {}

    grpc::ServerUnaryReactor* SayHello(grpc::CallbackServerContext* context, const hello::HelloRequest* request,
                                       hello::HelloResponse* response) override;

private:
    const CallGate& _gate;
};

}  // namespace tavrik_core
