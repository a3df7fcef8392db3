#pragma once

#include "outbound_model.h"
#include "stream_writer.h"

#include "v2/tcore/core.pb.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrik_core {

// The folders and flags given to `setup`.
struct CoreSettings {
    std::string baseDir;
    std::string workingDir;
    std::string tempDir;
    bool debug = false;
};

// An answer that tests put in place of a method's next real one.
struct ForcedAnswer {
    int code = 0;                           // a gRPC status code; 0 with no reply means "answer OK as usual"
    std::string message;
    std::optional<std::string> replyJson;   // the response message in proto3 JSON
    bool hang = false;                      // never answer; the call ends only by deadline or cancel
};

using StatusWriter = StreamWriter<tcore::CoreInfoResponse>;
using LogWriter = StreamWriter<tcore::LogMessage>;
using GroupsWriter = StreamWriter<tcore::OutboundGroupList>;

// A small model of a proxy core: it keeps options, turns profile content into configurations,
// starts and stops (moving its state through the status stream), publishes the outbound groups of
// the running configuration with simulated URL-test delays, and writes its log to "box.log" and
// to the log streams. It never carries traffic. Every method is safe to call from any thread.
class CoreModel {
public:
    // The most log lines that wait for one slow log reader; older ones are dropped for it.
    static constexpr size_t kLogWriterLimit = 10'000;
    // Each groups message is the whole of them: a reader that falls behind gets the newest, not
    // every one on the way (a group of tens of thousands of outbounds is tens of megabytes).
    static constexpr size_t kGroupsWriterLimit = 1;

    explicit CoreModel(CoreSettings settings);

    void updateSettings(CoreSettings settings);

    tcore::CoreInfoResponse start(const tcore::StartRequest& request);
    tcore::CoreInfoResponse restart(const tcore::StartRequest& request);
    tcore::CoreInfoResponse stop();
    tcore::ParseResponse parse(const tcore::ParseRequest& request);
    tcore::CoreInfoResponse changeSettings(const std::string& json);
    tcommon::Response selectOutbound(const tcore::SelectOutboundRequest& request);
    tcommon::Response urlTest(const tcore::UrlTestRequest& request);

    // Stream registration: the status and group streams get the current value at once.
    void addStatusWriter(StatusWriter* writer);
    void addLogWriter(LogWriter* writer, tcore::LogLevel level);
    void addGroupsWriter(GroupsWriter* writer);
    void addMainGroupsWriter(GroupsWriter* writer);
    void removeWriter(StatusWriter* writer);
    void removeWriter(LogWriter* writer);
    void removeWriter(GroupsWriter* writer);

    void log(tcore::LogLevel level, const std::string& message);
    // A burst: `count` lines "<message> <n>" for n = first, first + 1, ... pushed at once, as a
    // busy core writes them.
    void logBurst(tcore::LogLevel level, const std::string& message, long long count, long long first);
    // Ends every open status stream, with OK or with an error status.
    void finishStatusStreams(const grpc::Status& status);

    // The last option document taken (null before the first) and how many were taken.
    struct OptionsRecord {
        nlohmann::ordered_json document;
        int received = 0;
    };
    OptionsRecord options();
    // The address GetLANIP answers with; none: the machine's first IPv4 address outside loopback.
    void setLanIp(std::optional<std::string> ip);
    std::optional<std::string> lanIp();
    // Set by tests (see `OutboundModel`); each publishes the groups again.
    void scriptDelays(const std::map<std::string, std::int32_t>& delays);
    void setIpInfo(const std::string& tag, tcore::IpInfo info);
    bool setCounters(const std::string& tag, std::int64_t upload, std::int64_t download);

    void forceNext(const std::string& method, ForcedAnswer answer);
    std::optional<ForcedAnswer> takeForced(const std::string& method);

    struct ListenerCounts {
        size_t status = 0;
        size_t logs = 0;
        size_t groups = 0;
        size_t mainGroups = 0;
    };
    ListenerCounts listenerCounts();

private:
    // All below run with _mutex held.
    tcore::CoreInfoResponse startLocked(const tcore::StartRequest& request);
    void stopLocked();
    void setStatusLocked(tcore::CoreStates state, tcore::MessageType type = tcore::EMPTY, const std::string& message = {});
    void logLocked(tcore::LogLevel level, const std::string& message);
    void logLocked(tcore::LogLevel level, const std::string& message, std::ostream& file);
    void publishGroupsLocked();
    // Made on an arena of its own (tens of thousands of outbounds in a few dozen blocks), shared by
    // every reader and freed with the last.
    std::shared_ptr<const tcore::OutboundGroupList> groupsLocked() const;
    tcore::OutboundGroupList mainGroupsLocked() const;
    nlohmann::ordered_json fullConfigLocked(nlohmann::ordered_json config) const;

    std::mutex _mutex;
    CoreSettings _settings;
    tcore::CoreInfoResponse _status;
    nlohmann::ordered_json _options;
    int _optionsReceived = 0;
    std::optional<std::string> _lanIp;
    OutboundModel _outbounds;  // the running configuration's proxies and groups
    std::set<StatusWriter*> _statusWriters;
    std::map<LogWriter*, tcore::LogLevel> _logWriters;
    std::set<GroupsWriter*> _groupsWriters;
    std::set<GroupsWriter*> _mainGroupsWriters;
    std::map<std::string, std::deque<ForcedAnswer>> _forced;
};

}  // namespace tavrik_core
