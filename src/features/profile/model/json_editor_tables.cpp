/*
 * Keeps the editor's fixed tables as JSON text and answers lookups in them by name or dotted path.
 * table() parses a text on its first use and keeps the result; keysOf() and member() read names
 * and entries out of it for the public functions. The parsed type keeps insertion order, so the
 * order written in the text is the order of the names and choices returned. Callers get a constant
 * list built once or a copy of their own, so nothing they do changes a table. The tree model
 * builds its menus from these names and hands them back as choices, so renaming one changes both.
 */
#include "features/profile/model/json_editor_tables.h"

#include <map>

namespace zarvo::json_editor {

namespace {

// Example values of the templates: the loopback address, a DNS-tunnel domain, two resolvers and
// one private interface address.
const char* const kTemplates = R"json({
"xray": {"type": "xray", "tag": "xray-out", "xray_outbound_raw": {}, "xray_fragment": {"packets": "tlshello", "interval": "1-10", "length": "1-10"}},
"warp": {"type": "warp", "key": "", "host": "", "port": 808, "noise": {"fake_packets": {"enabled": true, "count": "1-10", "delay": "1-10", "mode": "m4"}}},
"mieru": {"type": "mieru", "tag": "mieru-out", "server": "127.0.0.1", "portBindings": [{"protocol": "tcp", "port": 1080}, {"protocol": "udp", "portRanges": "1080-1090"}], "multiplexing": "high", "handshake": "no_wait"},
"naive": {"type": "naive", "tag": "naive-out", "server": "127.0.0.1", "server_port": 1080, "username": "", "password": "", "tls": {"enabled": true}},
"dnstt": {"type": "dnstt", "tag": "dnstt-out", "domain": "t.example.com", "publicKey": "stonefern", "resolvers": ["1.1.1.1:53", "8.8.8.8:53"], "tunnel_per_resolver": 4},
"vless": {"type": "vless", "tag": "vless-out", "server": "127.0.0.1", "server_port": 1080, "uuid": "5c1e9a47-3b8d-4f26-9e0c-d2a417b6f3e8", "flow": "xtls-rprx-vision", "packet_encoding": ""},
"vmess": {"type": "vmess", "tag": "vmess-out", "server": "127.0.0.1", "server_port": 1080, "uuid": "5c1e9a47-3b8d-4f26-9e0c-d2a417b6f3e8", "security": "auto", "global_padding": false, "authenticated_length": true, "packet_encoding": ""},
"trojan": {"type": "trojan", "tag": "trojan-out", "server": "127.0.0.1", "server_port": 1080, "password": "Qm1GlyIv4JfQ8sQfBx3CtQ=="},
"hysteria": {"type": "hysteria", "tag": "hysteria-out", "server": "127.0.0.1", "server_port": 1080, "up": "100 Mbps", "up_mbps": 100, "down": "100 Mbps", "down_mbps": 100, "obfs": "moonwake", "auth": "", "auth_str": "tulipcow", "recv_window_conn": 0, "recv_window": 0, "disable_mtu_discovery": false, "tls": {"enabled": true}},
"hysteria2": {"type": "hysteria2", "tag": "hy2-out", "server": "127.0.0.1", "server_port": 1080, "up_mbps": 100, "down_mbps": 100, "obfs": {"type": "salamander", "password": "pin_oak_t4wers"}, "password": "brisk_owl_lanterns", "tls": {"enabled": true}},
"shadowsocks": {"type": "shadowsocks", "tag": "ss-out", "server": "127.0.0.1", "server_port": 1080, "method": "2022-blake3-aes-128-gcm", "password": "Qm1GlyIv4JfQ8sQfBx3CtQ==", "plugin": "", "plugin_opts": "", "udp_over_tcp": false},
"socks": {"type": "socks", "tag": "socks-out", "server": "127.0.0.1", "server_port": 1080, "version": "5", "username": "", "password": "", "udp_over_tcp": false},
"http": {"type": "http", "tag": "http-out", "server": "127.0.0.1", "server_port": 1080, "username": "", "password": "", "path": "", "headers": {}, "tls": {"enabled": false}},
"wireguard": {"type": "wireguard", "tag": "wireguard-out", "server": "127.0.0.1", "server_port": 1080, "system_interface": false, "gso": false, "interface_name": "wg0", "local_address": ["10.0.0.2/32"], "private_key": "uH3pQw8LmZr2VbN6xTcK1sDfGj7YeA0oRiW5nE4tBqM=", "peer_public_key": "cV9rTg2HxWm5QaLp8JdN3ZfKs6BuYo1EiR4wMt7XnG0=", "pre_shared_key": "Lk7Dx9qZq5YeZ3kOs4NdI0iIh1JeX2fCv6fSg1KoWgL=", "reserved": [0, 0, 0], "workers": 4, "mtu": 1408, "fake_packets": "1-10", "fake_packets_size": "1-10", "fake_packets_delay": "1-10", "fake_packets_mode": "m4"},
"tuic": {"type": "tuic", "tag": "tuic-out", "server": "127.0.0.1", "server_port": 1080, "uuid": "9F3B2C7E-41A6-4E58-B9D2-7C05E1F8A4B6", "password": "mango", "congestion_control": "cubic", "udp_relay_mode": "native", "udp_over_stream": false, "zero_rtt_handshake": false, "heartbeat": "10s", "tls": {"enabled": true}},
"ssh": {"type": "ssh", "tag": "ssh-out", "server": "127.0.0.1", "server_port": 22, "user": "root", "password": "tiger", "private_key": "", "private_key_passphrase": "", "host_key": [""], "client_version": "SSH-2.0-OpenSSH_7.4p1"}
})json";

// Outer keys are the dotted paths of the objects that a group's snippets go into, inner keys the
// names shown. Paths leave out list indexes, so "config.outbounds" here means one outbound in the
// list. Each snippet is an object whose entries are inserted one by one, replacing an entry of the
// same key: "tls" and "reality" both store "tls", so choosing one after the other leaves only the
// later, and "websocket", "grpc" and "quic" replace each other under "transport" in the same way.
// A path must not contain "___", which separates group and name in a menu choice.
const char* const kSnippets = R"json({
"config.outbounds.transport": {
  "browser user-agent": {"header": {"user-agent": "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:128.0) Gecko/20100101 Firefox/128.0"}}
},
"config.outbounds.tls": {
  "fragment": {"tls_fragment": {"enabled": true, "size": "1-10", "sleep": "1-10"}},
  "utls": {"utls": {"enabled": true, "fingerprint": "chrome"}}
},
"config.outbounds": {
  "multiplex": {"multiplex": {"enabled": true, "protocol": "smux", "max_connections": 4, "min_streams": 4, "max_streams": 0, "padding": false, "brutal": {"enabled": true, "up_mbps": 100, "down_mbps": 100}}},
  "reality": {"tls": {"enabled": true, "server_name": "", "min_version": "", "max_version": "", "utls": {"enabled": true, "fingerprint": "chrome"}, "reality": {"enabled": true, "public_key": "", "short_id": ""}}},
  "tls": {"tls": {"enabled": true, "utls": {"enabled": true, "fingerprint": "chrome"}, "disable_sni": false, "insecure": false, "server_name": "", "alpn": [], "min_version": "", "max_version": "", "tls_fragment": {"enabled": false, "size": "1-10", "sleep": "1-10"}}},
  "websocket": {"transport": {"type": "ws", "path": "", "headers": {}, "max_early_data": 0, "early_data_header_name": ""}},
  "grpc": {"transport": {"type": "grpc", "service_name": "TunService", "idle_timeout": "15s", "ping_timeout": "15s", "permit_without_stream": false}},
  "quic": {"transport": {"type": "quic"}},
  "http": {"transport": {"type": "http", "host": [], "path": "", "method": "", "headers": {}, "idle_timeout": "15s", "ping_timeout": "15s"}},
  "httpupgrade": {"transport": {"type": "httpupgrade", "host": "", "path": "", "headers": {}}},
  "xhttp": {"transport": {"type": "xhttp", "host": "", "path": "", "headers": {}}}
}
})json";

// The keys are dotted paths without list indexes, so one line serves that field in all elements of
// the list: "config.outbounds.type" covers the type of the first outbound and of the tenth. Values
// must be JSON strings, also where they look like numbers, such as "1.2" or "360", because
// choicesFor() reads them as strings and would throw on another type. An empty string is a choice
// of its own.
const char* const kChoices = R"json({
"config.outbounds.flow": ["", "xtls-rprx-vision"],
"config.outbounds.security": ["", "auto", "none", "zero", "aes-128-gcm", "chacha20-poly1305"],
"config.outbounds.method": ["", "2022-blake3-aes-128-gcm", "2022-blake3-aes-256-gcm", "2022-blake3-chacha20-poly1305", "none", "aes-128-gcm", "aes-192-gcm", "aes-256-gcm", "chacha20-ietf-poly1305", "xchacha20-ietf-poly1305"],
"config.outbounds.plugin": ["", "obfs-local", "v2ray-plugin"],
"config.outbounds.network": ["", "udp", "tcp"],
"config.endpoints.network": ["", "udp", "tcp"],
"config.outbounds.multiplex.protocol": ["", "smux", "yamux", "h2mux"],
"config.outbounds.tls.min_version": ["", "1.0", "1.1", "1.2", "1.3"],
"config.outbounds.tls.max_version": ["", "1.0", "1.1", "1.2", "1.3"],
"config.outbounds.tls.utls.fingerprint": ["", "chrome", "chrome_psk", "chrome_psk_shuffle", "chrome_padding_psk_shuffle", "chrome_pq", "chrome_pq_psk", "firefox", "edge", "safari", "360", "qq", "ios", "android", "random", "randomized"],
"config.outbounds.packet_encoding": ["", "(none)", "xudp", "packetaddr"],
"config.outbounds.transport.type": ["", "http", "ws", "grpc", "quic", "httpupgrade"],
"config.outbounds.type": ["vless", "dnstt", "vmess", "trojan", "xray", "shadowsocks", "wireguard", "hysteria", "hysteria2", "tuic", "ssh", "shadowtls", "custom", "direct", "block", "socks", "http", "mieru", "naive", "anytls"],
"config.endpoints.type": ["wireguard", "warp"]
})json";

// The map is keyed by the address of the text, not by its content, so it must be given one of the
// constants above and not a copy of its characters.
const Json& table(const char* text) {
    // Parsed once per table; the tables are fixed text, so a parse failure is a programming error.
    static std::map<const char*, Json> parsed;
    // Inserting into a std::map doesn't move its other elements, so references returned earlier
    // stay valid when another table is parsed later.
    auto found = parsed.find(text);
    if (found == parsed.end()) found = parsed.emplace(text, Json::parse(text)).first;
    return found->second;
}

// Names come out in the order the object holds them, which for these tables is the order of the
// text, and so the order of the menus.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items()) keys.append(QString::fromStdString(key));
    return keys;
}

// The result is a copy, so a caller may change or keep it without touching the table. A key that
// is absent gives nullopt, while an entry that holds JSON null would give a value that is null.
std::optional<Json> member(const Json& object, const QString& key) {
    const auto found = object.find(key.toStdString());
    if (found == object.end()) return std::nullopt;
    return *found;
}

}  // namespace

// Built on the first call and kept for the life of the program, which is why a reference can be
// returned.
const QStringList& templateNames() {
    static const QStringList names = keysOf(table(kTemplates));
    return names;
}

// Matching is exact, including case: "vless" is found, "VLESS" is not. The tree model tests a
// choice for "delete", the basic kinds such as "map" or "list", and the "___" separator before it
// looks here, so a template with such a name could not be chosen.
std::optional<Json> templateNamed(const QString& name) { return member(table(kTemplates), name); }

const QStringList& snippetGroups() {
    static const QStringList groups = keysOf(table(kSnippets));
    return groups;
}

// An unknown group gives an empty list, the same result as a group without snippets.
QStringList snippetNames(const QString& group) {
    const auto snippets = member(table(kSnippets), group);
    return snippets ? keysOf(*snippets) : QStringList();
}

// Two lookups in a row, first the group and then the name within it; nullopt when either is
// unknown.
std::optional<Json> snippet(const QString& group, const QString& name) {
    const auto snippets = member(table(kSnippets), group);
    return snippets ? member(*snippets, name) : std::nullopt;
}

// nullopt means that the field takes free input, which differs from a list that happens to be
// empty. The path has to match whole: "config.outbounds.tls.min_version" has choices,
// "config.outbounds.tls" has none.
std::optional<QStringList> choicesFor(const QString& dottedPath) {
    const auto choices = member(table(kChoices), dottedPath);
    if (!choices) return std::nullopt;
    QStringList out;
    for (const auto& choice : *choices) out.append(QString::fromStdString(choice.get<std::string>()));
    return out;
}

}  // namespace zarvo::json_editor
