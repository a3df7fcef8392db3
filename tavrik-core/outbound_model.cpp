/*
 * Keeps the proxies of the running configuration and reports them as two groups: a selector the
 * user steers and an automatic group that follows the lowest delay. Loading replaces the list;
 * testTargets then copies out what a URL test needs, measureDelay works on such a copy without
 * touching the model, and setDelay brings the result back. The class takes no lock, so its caller
 * must keep calls from overlapping.
 */
#include "outbound_model.h"

#include "config_content.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tavrik_core {

using Json = nlohmann::ordered_json;

namespace {

// A stable, plausible delay per outbound: the same tag always measures the same.
std::int32_t simulatedDelay(const std::string& tag) {
    // An FNV-1a hash, folded into 40 to 399 milliseconds; the tag "a" hashes to 3826002220, whose
    // remainder by 360 is 340, so it measures 380. Bytes are taken as unsigned so that tags
    // outside ASCII hash the same on every platform.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : tag) hash = (hash ^ c) * 16777619u;
    return static_cast<std::int32_t>(40 + hash % 360);
}

// The socket address of a loopback host, or none for any other host.
std::optional<sockaddr_storage> loopbackAddress(const std::string& host, std::uint32_t port) {
    sockaddr_storage storage{};
    // Checked before the casts to 16 bits below, which would silently wrap a larger port.
    if (port == 0 || port > 65535) return std::nullopt;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    const std::string name = host == "localhost" ? "127.0.0.1" : host;
    if (inet_pton(AF_INET, name.c_str(), &v4->sin_addr) == 1) {
        if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127) return std::nullopt;
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        return storage;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // Strips the brackets of a URL-style host: "[::1]" has five characters, and the three from
    // index 1 give "::1".
    const std::string bare = name.size() > 2 && name.front() == '[' ? name.substr(1, name.size() - 2) : name;
    if (inet_pton(AF_INET6, bare.c_str(), &v6->sin6_addr) == 1 && IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        return storage;
    }
    return std::nullopt;
}

// The milliseconds a TCP connect takes, or none when it fails or runs out of time.
std::optional<std::int32_t> connectTime(const sockaddr_storage& address, int timeoutMs) {
    // Non-blocking, so that the wait is bounded by `poll` and not by the system's own connect
    // timeout.
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const auto started = std::chrono::steady_clock::now();
    const socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        if (poll(&waiting, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            // A refused connection also makes the socket writable, so only SO_ERROR tells success
            // from failure.
            connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    close(fd);
    if (!connected) return std::nullopt;
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

// A scripted delay comes first and is returned as it is, even above the timeout. A host outside
// loopback gets the simulated delay; only loopback hosts are really connected to, which can block
// for about `timeoutMs`.
std::int32_t measureDelay(const OutboundModel::Target& target, int timeoutMs) {
    if (target.scripted) return *target.scripted;
    const auto address = loopbackAddress(target.host, target.port);
    if (!address) return simulatedDelay(target.tag);
    const auto took = connectTime(*address, timeoutMs);
    // The wait can overrun slightly: a connect that took 301 ms under a limit of 300 counts as no
    // answer.
    if (!took || *took > timeoutMs) return OutboundModel::kNoAnswer;
    return std::max<std::int32_t>(1, *took);  // 0 would read as "not measured yet"
}

// Expects "outbounds", with a "type" in each entry and a text "tag" in each proxy. Entries that
// are not proxies are skipped.
void OutboundModel::load(const Json& config) {
    clear();
    for (const auto& outbound : config["outbounds"]) {
        const auto type = outbound["type"].get<std::string>();
        if (!isProxyType(type)) continue;
        Outbound entry;
        entry.tag = outbound["tag"].get<std::string>();
        entry.type = type;
        if (outbound.contains("server") && outbound["server"].is_string()) entry.host = outbound["server"];
        if (outbound.contains("server_port") && outbound["server_port"].is_number_unsigned())
            entry.port = outbound["server_port"].get<std::uint32_t>();
        // These three protocols encrypt by design, so they count as secure without a "tls" block.
        entry.secure = (outbound.contains("tls") && outbound["tls"].is_object() && outbound["tls"].value("enabled", false)) ||
                       type == "hysteria2" || type == "tuic" || type == "wireguard";
        // Must come before push_back, while the size is still the new entry's index and the tag
        // has not been moved away. With a duplicate tag the first position stays: both entries are
        // listed, but lookups find the first.
        _positions.try_emplace(entry.tag, _outbounds.size());
        _outbounds.push_back(std::move(entry));
    }
    // Set last: if an entry throws midway, the selection is still empty and `groups` publishes
    // nothing.
    _selected = kAutoTag;
}

// Scripted delays and exit information are kept, so they also apply to the next configuration that
// uses the same tags. The generation grows on each load as well, so a number read earlier no
// longer matches.
void OutboundModel::clear() {
    _outbounds.clear();
    _positions.clear();
    _delays.clear();
    _selected.clear();
    ++_generation;
}

// The pointer leads into the vector and is valid only until the next load or clear.
const OutboundModel::Outbound* OutboundModel::find(const std::string& tag) const {
    const auto found = _positions.find(tag);
    return found == _positions.end() ? nullptr : &_outbounds[found->second];
}

// Picks the lowest measured delay; untested proxies are passed over, and the first proxy stands in
// while nothing is measured. The strict comparison keeps the earlier of two equals: with A
// untested, B at 120, C and D at 80, the answer is C.
std::string OutboundModel::autoSelected() const {
    if (_outbounds.empty()) return {};
    const Outbound* best = &_outbounds.front();
    std::optional<std::int32_t> bestDelay;
    for (const auto& outbound : _outbounds) {
        auto found = _delays.find(outbound.tag);
        if (found == _delays.end()) continue;
        if (!bestDelay || found->second.milliseconds < *bestDelay) {
            best = &outbound;
            bestDelay = found->second.milliseconds;
        }
    }
    return best->tag;
}

// An untested tag leaves the delay unset, which reads as 0, the value measureDelay avoids for real
// results.
void OutboundModel::fillMeasurement(tcore::OutboundInfo& info, const std::string& tag) const {
    if (auto found = _delays.find(tag); found != _delays.end()) {
        info.set_urltestdelay(found->second.milliseconds);
        info.mutable_urltesttime()->set_seconds(found->second.testedAt);
    }
    if (auto found = _ipInfo.find(tag); found != _ipInfo.end()) *info.mutable_ipinfo() = found->second;
}

// `selected` is passed in because the groups differ: with "x" chosen by hand and "y" the fastest,
// "x" is marked in the selector and "y" in the automatic group.
void OutboundModel::fillInfo(tcore::OutboundInfo& info, const Outbound& outbound, const std::string& selected) const {
    info.set_tag(outbound.tag);
    info.set_tagdisplay(outbound.tag);
    info.set_type(outbound.type);
    info.set_host(outbound.host);
    info.set_port(outbound.port);
    info.set_issecure(outbound.secure);
    info.set_isvisible(true);
    info.set_isselected(outbound.tag == selected);
    info.set_upload(outbound.upload);
    info.set_download(outbound.download);
    fillMeasurement(info, outbound.tag);
}

// The automatic member: it shows the measurement, the exit and the traffic of the proxy it uses.
void OutboundModel::fillAutoMember(tcore::OutboundInfo& item) const {
    const std::string best = autoSelected();
    item.set_tag(kAutoTag);
    item.set_tagdisplay(kAutoTag);
    item.set_type("urltest");
    item.set_isgroup(true);
    item.set_isvisible(true);
    item.set_isselected(_selected == kAutoTag);
    item.set_groupselectedtag(best);
    item.set_groupselectedtagdisplay(best);
    fillMeasurement(item, best);
    // Null when the configuration has no proxies; the traffic then stays unset.
    if (const auto* used = find(best)) {
        item.set_upload(used->upload);
        item.set_download(used->download);
    }
}

tcore::OutboundGroup* OutboundModel::addSelector(tcore::OutboundGroupList& list) const {
    auto* selector = list.add_items();
    selector->set_tag(kSelectorTag);
    selector->set_type("selector");
    selector->set_selected(_selected);
    selector->set_selectable(true);
    return selector;
}

void OutboundModel::groups(tcore::OutboundGroupList& list) const {
    // An empty selection means nothing is loaded. A loaded configuration without proxies still
    // gives both groups, the selector holding just the automatic member.
    if (_selected.empty()) return;
    const std::string best = autoSelected();

    // Each item made in place, where the list is.
    auto* selector = addSelector(list);
    selector->mutable_items()->Reserve(int(_outbounds.size()) + 1);
    fillAutoMember(*selector->add_items());
    for (const auto& outbound : _outbounds) fillInfo(*selector->add_items(), outbound, _selected);

    auto* automatic = list.add_items();
    automatic->set_tag(kAutoTag);
    automatic->set_type("urltest");
    automatic->set_selected(best);
    // Agrees with `select`, which refuses this group.
    automatic->set_selectable(false);
    automatic->mutable_items()->Reserve(int(_outbounds.size()));
    for (const auto& outbound : _outbounds) fillInfo(*automatic->add_items(), outbound, best);
}

// The short form: only the selector, with the single member in use.
tcore::OutboundGroupList OutboundModel::mainGroups() const {
    tcore::OutboundGroupList list;
    if (_selected.empty()) return list;
    auto* selector = addSelector(list);
    if (_selected == kAutoTag) {
        fillAutoMember(*selector->add_items());
    } else if (const auto* used = find(_selected)) {
        fillInfo(*selector->add_items(), *used, _selected);
    }
    return list;
}

// Returns the reason for a refusal, or no value on success; a refusal leaves the selection as it
// was.
std::optional<std::string> OutboundModel::select(const std::string& groupTag, const std::string& outboundTag) {
    if (groupTag == kAutoTag) return "the group \"auto\" is chosen automatically";
    if (groupTag != kSelectorTag) return "no group \"" + groupTag + "\"";
    if (outboundTag != kAutoTag && !find(outboundTag)) return "no outbound \"" + outboundTag + "\" in \"select\"";
    _selected = outboundTag;
    return std::nullopt;
}

// An empty tag or either group's tag means every proxy, and with none loaded that is an empty
// list, not an error. The targets are copies, so they stay usable after a reload, with the
// scripted delays of this moment.
std::expected<std::vector<OutboundModel::Target>, std::string> OutboundModel::testTargets(const std::string& tag) const {
    auto target = [this](const Outbound& outbound) {
        Target t{outbound.tag, outbound.host, outbound.port, std::nullopt};
        if (auto found = _scriptedDelays.find(outbound.tag); found != _scriptedDelays.end()) t.scripted = found->second;
        return t;
    };
    std::vector<Target> targets;
    if (tag.empty() || tag == kSelectorTag || tag == kAutoTag) {
        for (const auto& outbound : _outbounds) targets.push_back(target(outbound));
        return targets;
    }
    const auto* outbound = find(tag);
    if (!outbound) return std::unexpected("no group or outbound \"" + tag + "\"");
    targets.push_back(target(*outbound));
    return targets;
}

void OutboundModel::setDelay(const std::string& tag, std::int32_t milliseconds, std::int64_t testedAtSeconds) {
    // A test may end after its proxy is gone; the result is then dropped, so no delay is stored
    // for an unknown tag.
    if (find(tag)) _delays[tag] = Delay{milliseconds, testedAtSeconds};
}

bool OutboundModel::setCounters(const std::string& tag, std::int64_t upload, std::int64_t download) {
    // Looks the position up itself, since `find` gives only a const pointer.
    const auto position = _positions.find(tag);
    if (position == _positions.end()) return false;
    Outbound* found = &_outbounds[position->second];
    found->upload = upload;
    found->download = download;
    return true;
}

}  // namespace tavrik_core
