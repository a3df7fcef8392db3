#pragma once

#include "core/state/providers.h"

#include "v2/tcore/core.pb.h"

#include <memory>

namespace zarvo {

// Groups of at least this many outbounds are sorted or counted on a worker.
inline constexpr int kLargeOutboundGroup = 2'000;

// The outbound group of the running configuration, from one subscription to the core that every
// reader shares (the proxies page, the edition's countries and guard): held once and never copied,
// as it may hold tens of thousands of outbounds. Null when the core reports no group. While the
// connection is not connected the state is the error `ServiceNotRunning` and nothing is followed;
// a failure of the core's stream is the state's error (`proxyFailureOf` gives it back) until the
// stream is followed again. Released one turn after its last reader; the core's groups are freed
// on a worker.
extern const state::StreamProvider<std::shared_ptr<const tcore::OutboundGroup>> outboundGroupProvider;

}  // namespace zarvo
