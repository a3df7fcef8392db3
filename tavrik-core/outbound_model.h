#pragma once

#include "v2/tcore/core.pb.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrik_core {

// The outbounds of the running configuration: its proxies by tag behind a selector group "select"
// whose first member is the automatic group "auto" (it uses the fastest measured proxy). It keeps
// the measured delays, the traffic counters and the exit information that tests give each proxy,
// and turns all of it into the two group lists the core streams. It measures nothing itself and is
// not thread-safe: `CoreModel` holds its lock around every call.
class OutboundModel {
public:
    static constexpr const char* kSelectorTag = "select";
    static constexpr const char* kAutoTag = "auto";
    // The delay of a test that got no answer.
    static constexpr std::int32_t kNoAnswer = 65535;

    // What one delay test measures.
    struct Target {
        std::string tag;
        std::string host;
        std::uint32_t port = 0;
        // The delay a test set for this tag, used instead of a measurement.
        std::optional<std::int32_t> scripted;
    };

    // Takes the proxies of a normalised configuration; "auto" is selected, nothing is measured.
    void load(const nlohmann::ordered_json& config);
    // No configuration runs.
    void clear();
    std::size_t size() const { return _outbounds.size(); }
    // Changes with every load and clear: a measurement taken for an older run is dropped.
    std::uint64_t generation() const { return _generation; }

    // Every group: "select" (the automatic member, then the proxies) and "auto", added to `list`
    // (empty; it may be on an arena, and the groups are made there).
    void groups(tcore::OutboundGroupList& list) const;
    // The groups that carry the traffic: "select" holding only the member in use.
    tcore::OutboundGroupList mainGroups() const;

    // Selects a member of "select"; the refusal's text otherwise.
    std::optional<std::string> select(const std::string& groupTag, const std::string& outboundTag);
    // What a test of a group ("select", "auto", or the empty tag for the group in use) or of one
    // proxy measures; the refusal's text for an unknown tag.
    std::expected<std::vector<Target>, std::string> testTargets(const std::string& tag) const;
    void setDelay(const std::string& tag, std::int32_t milliseconds, std::int64_t testedAtSeconds);

    // Set by tests: delays to answer instead of measuring, exit information and traffic counters.
    // Scripted delays and exit information outlive a restart; counters belong to one run.
    void scriptDelay(const std::string& tag, std::int32_t milliseconds) { _scriptedDelays[tag] = milliseconds; }
    void setIpInfo(const std::string& tag, tcore::IpInfo info) { _ipInfo[tag] = std::move(info); }
    // False for a tag that no running proxy has.
    bool setCounters(const std::string& tag, std::int64_t upload, std::int64_t download);

private:
    struct Outbound {
        std::string tag;
        std::string type;
        std::string host;
        std::uint32_t port = 0;
        bool secure = false;
        std::int64_t upload = 0;
        std::int64_t download = 0;
    };
    struct Delay {
        std::int32_t milliseconds = 0;
        std::int64_t testedAt = 0;  // seconds since the epoch
    };

    const Outbound* find(const std::string& tag) const;
    // Adds the group "select" (no members yet).
    tcore::OutboundGroup* addSelector(tcore::OutboundGroupList& list) const;
    std::string autoSelected() const;
    void fillInfo(tcore::OutboundInfo& info, const Outbound& outbound, const std::string& selected) const;
    void fillAutoMember(tcore::OutboundInfo& item) const;
    void fillMeasurement(tcore::OutboundInfo& info, const std::string& tag) const;

    std::vector<Outbound> _outbounds;
    // The position of each tag in `_outbounds` (the first of a tag given twice), so that a test of
    // the whole group is linear in its size.
    std::unordered_map<std::string, std::size_t> _positions;
    std::string _selected;
    std::unordered_map<std::string, Delay> _delays;
    std::unordered_map<std::string, std::int32_t> _scriptedDelays;
    std::map<std::string, tcore::IpInfo> _ipInfo;
    std::uint64_t _generation = 0;
};

// Measures one target: its scripted delay; for a server on loopback, the time a TCP connect to it
// takes (at least 1 ms; `OutboundModel::kNoAnswer` when it fails or takes longer than `timeoutMs`);
// for any other server a stable simulated delay, since the stand-in reaches nothing outside.
std::int32_t measureDelay(const OutboundModel::Target& target, int timeoutMs = 3000);

}  // namespace tavrik_core
