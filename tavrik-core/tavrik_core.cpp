// The entry points of the core library: `setup`, which starts a core's gRPC server on a loopback
// address, and `tavrik_core_test_control`, through which tests script the core's answers.

#include "core_model.h"
#include "core_services.h"
#include "outbound_control.h"

#include <grpcpp/grpcpp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavrik_core {

namespace {

using Json = nlohmann::ordered_json;

// What the last `setup` for an address was given; the secret itself is never kept here.
struct SetupRecord {
    int calls = 0;
    CoreSettings settings;
    int mode = 0;
    std::string address;
    size_t secretLength = 0;
    bool secretAlphanumeric = false;
    bool secretChanged = false;
    long long reserved = 0;
};

// One core: its model, its services and the server that listens for it.
struct CoreInstance {
    CoreInstance(CoreSettings settings, std::string secret)
        : model(std::move(settings)), gate(model, std::move(secret)), core(gate), hello(gate) {}

    CoreModel model;
    CallGate gate;
    CoreService core;
    HelloService hello;
    std::unique_ptr<grpc::Server> server;
    SetupRecord record;
};

// Every core of this process by listen address. Servers stop when the process exits.
class Registry {
public:
    ~Registry() {
        std::lock_guard lock(_mutex);
        for (auto& [address, instance] : _cores) {
            instance->server->Shutdown(std::chrono::system_clock::now());  // ends open calls at once
            instance->server->Wait();
        }
        _cores.clear();
    }

    std::string setup(CoreSettings settings, int mode, const std::string& address, const std::string& secret,
                      long long reserved);
    Json control(const std::string& address, const Json& command);

private:
    std::mutex _mutex;
    std::map<std::string, std::unique_ptr<CoreInstance>> _cores;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

bool isLoopbackAddress(const std::string& address) {
    static const std::string prefix = "127.0.0.1:";
    if (!address.starts_with(prefix)) return false;
    const auto port = std::string_view(address).substr(prefix.size());
    int value = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    return !port.empty() && ec == std::errc() && ptr == port.data() + port.size() && value >= 1 && value <= 65535;
}

bool isAlphanumeric(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

void record(SetupRecord& record, const CoreSettings& settings, int mode, const std::string& address,
            const std::string& secret, long long reserved, bool changed) {
    ++record.calls;
    record.settings = settings;
    record.mode = mode;
    record.address = address;
    record.secretLength = secret.size();
    record.secretAlphanumeric = isAlphanumeric(secret);
    record.secretChanged = record.secretChanged || changed;
    record.reserved = reserved;
}

std::string Registry::setup(CoreSettings settings, int mode, const std::string& address, const std::string& secret,
                            long long reserved) {
    if (!isLoopbackAddress(address)) return "the listen address must be 127.0.0.1:<port>, not \"" + address + "\"";
    if (secret.empty()) return "a secret is required";
    if (settings.workingDir.empty()) return "a working directory is required";

    std::lock_guard lock(_mutex);
    if (auto found = _cores.find(address); found != _cores.end()) {
        auto& instance = *found->second;
        if (!instance.gate.sameSecret(secret)) return "the core at " + address + " was set up with another secret";
        instance.model.updateSettings(settings);
        record(instance.record, settings, mode, address, secret, reserved, false);
        return {};
    }

    auto instance = std::make_unique<CoreInstance>(settings, secret);
    grpc::ServerBuilder builder;
    int boundPort = 0;
    builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &boundPort);
    // Never share the port with another listener.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.RegisterService(&instance->core);
    builder.RegisterService(&instance->hello);
    instance->server = builder.BuildAndStart();
    if (!instance->server || boundPort == 0) return "failed to listen on " + address;
    record(instance->record, settings, mode, address, secret, reserved, false);
    _cores.emplace(address, std::move(instance));
    return {};
}

tcore::LogLevel levelOf(const Json& value) {
    if (value.is_number_integer()) {
        const int level = value.get<int>();
        if (tcore::LogLevel_IsValid(level)) return static_cast<tcore::LogLevel>(level);
    }
    tcore::LogLevel level = tcore::INFO;
    if (value.is_string()) tcore::LogLevel_Parse(value.get<std::string>(), &level);
    return level;
}

Json Registry::control(const std::string& address, const Json& command) {
    std::lock_guard lock(_mutex);
    auto found = _cores.find(address);
    if (found == _cores.end()) return Json{{"error", "no core at " + address}};
    auto& instance = *found->second;
    const auto cmd = command.value("cmd", std::string());
    if (cmd == "force") {
        ForcedAnswer answer;
        answer.code = command.value("code", 0);
        answer.message = command.value("message", std::string());
        answer.hang = command.value("hang", false);
        if (command.contains("reply")) answer.replyJson = command["reply"].dump();
        instance.model.forceNext(command.value("method", std::string()), std::move(answer));
        return Json{{"ok", true}};
    }
    if (auto answered = controlOutbounds(instance.model, cmd, command)) return *answered;
    if (cmd == "endStatusStreams") {
        instance.model.finishStatusStreams(grpc::Status::OK);
        return Json{{"ok", true}};
    }
    if (cmd == "failStatusStreams") {
        instance.model.finishStatusStreams(grpc::Status(static_cast<grpc::StatusCode>(command.value("code", 2)),
                                                        command.value("message", std::string("status stream failed"))));
        return Json{{"ok", true}};
    }
    if (cmd == "pushLog") {
        instance.model.log(levelOf(command.contains("level") ? command["level"] : Json()),
                           command.value("message", std::string()));
        return Json{{"ok", true}};
    }
    if (cmd == "pushLogs") {
        instance.model.logBurst(levelOf(command.contains("level") ? command["level"] : Json()),
                                command.value("message", std::string()), command.value("count", 1LL),
                                command.value("first", 1LL));
        return Json{{"ok", true}};
    }
    if (cmd == "options") {
        auto record = instance.model.options();
        return Json{{"options", std::move(record.document)}, {"received", record.received}};
    }
    if (cmd == "lanIp") {
        std::optional<std::string> ip;
        if (command.contains("ip") && command["ip"].is_string()) ip = command["ip"].get<std::string>();
        instance.model.setLanIp(std::move(ip));
        return Json{{"ok", true}};
    }
    if (cmd == "listeners") {
        const auto counts = instance.model.listenerCounts();
        return Json{{"status", counts.status}, {"logs", counts.logs}, {"groups", counts.groups}, {"mainGroups", counts.mainGroups}};
    }
    if (cmd == "setupInfo") {
        const auto& r = instance.record;
        return Json{{"calls", r.calls},
                    {"baseDir", r.settings.baseDir},
                    {"workingDir", r.settings.workingDir},
                    {"tempDir", r.settings.tempDir},
                    {"mode", r.mode},
                    {"address", r.address},
                    {"secretLength", r.secretLength},
                    {"secretAlphanumeric", r.secretAlphanumeric},
                    {"secretChanged", r.secretChanged},
                    {"reserved", r.reserved},
                    {"debug", r.settings.debug}};
    }
    return Json{{"error", "unknown command \"" + cmd + "\""}};
}

// Result texts stay valid until the same thread calls again; the caller never frees them.
char* keep(std::string text) {
    thread_local std::string buffer;
    buffer = std::move(text);
    return buffer.data();
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

}  // namespace tavrik_core

extern "C" {

__attribute__((visibility("default"))) char* setup(char* baseDir, char* workingDir, char* tempDir, int mode,
                                                   char* listenAddress, char* secret, long long reserved,
                                                   unsigned char debug) {
    using namespace tavrik_core;
    CoreSettings settings{textOf(baseDir), textOf(workingDir), textOf(tempDir), debug != 0};
    return keep(registry().setup(std::move(settings), mode, textOf(listenAddress), textOf(secret), reserved));
}

// Test hook: `command` is a JSON object with "cmd" set to "force" (with "method" and "code" and
// "message", or "reply" as proto3 JSON, or "hang"), "endStatusStreams", "failStatusStreams" (with
// "code" and "message"), "pushLog" (with "level" and "message"), "pushLogs" (a burst: "level", "message",
// "count" and "first", the lines "<message> <first>", "<message> <first + 1>" ...), "options" (the last option document
// taken and the count), "lanIp" (with "ip", the address GetLANIP answers; without it, the machine's
// own), "listeners", "setupInfo", or one of the outbound commands of outbound_control.h.
// Yields a JSON object; "error" names what went wrong.
__attribute__((visibility("default"))) char* tavrik_core_test_control(const char* listenAddress, const char* command) {
    using namespace tavrik_core;
    const auto json = nlohmann::ordered_json::parse(textOf(command), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return keep(R"({"error":"the command is not a JSON object"})");
    return keep(registry().control(textOf(listenAddress), json).dump());
}

}
