#pragma once

#include "core_model.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavrik_core {

// The test commands about outbounds; none when `cmd` is not one of them.
//   "scriptDelays" with "delays": {tag: milliseconds}: URL tests answer these instead of measuring;
//   "setIpInfo" with "tag" and "ipinfo" (an IpInfo in proto3 JSON): the exit information of a proxy;
//   "setCounters" with "tag", "upload" and "download": the traffic counters of a running proxy.
std::optional<nlohmann::ordered_json> controlOutbounds(CoreModel& model, const std::string& cmd,
                                                       const nlohmann::ordered_json& command);

}  // namespace tavrik_core
