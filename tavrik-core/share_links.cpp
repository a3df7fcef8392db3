/*
 * Turns the text of one share link into the JSON object of an outbound, or into a text saying why
 * the link is refused. `parseShareLink` chooses by scheme: vmess and ss get the raw text, because
 * their body can be Base64, while the others are first cut into a `Link` by `splitLink`. A
 * function per scheme then checks the credentials, starts the object with `base` and adds its own
 * keys, sharing `tlsOf` and `transportOf` where they apply. Errors travel back as values through
 * `std::expected`, and no state is kept between calls.
 */
#include "share_links.h"

#include "text_codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace tavrik_core {

using Json = nlohmann::ordered_json;

namespace {

// The parts of a link before any scheme gives them meaning. `vmess` fills only host, port and
// name, since it takes the rest straight from its JSON.
struct Link {
    std::string scheme;
    // Stays encoded because the meaning depends on the scheme: `shadowsocks` tries Base64 on the
    // raw text first, the others percent-decode it.
    std::string userinfo;  // still percent-encoded
    std::string host;
    int port = 0;
    std::map<std::string, std::string> params;  // decoded
    std::string name;                            // decoded fragment
};

// The lambda takes unsigned char because `std::tolower` is undefined for negative values, which
// bytes above 127 can be in a plain char.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The whole text must be a number from 1 to 65535. "443" gives 443; "443x" stops before the end,
// "65536" is out of range, and an empty text has no digits, so all three give nothing.
std::optional<int> parsePort(std::string_view text) {
    int port = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Percent escapes can produce any bytes, so the UTF-8 check runs on the decoded value: the JSON
// library throws when it dumps a string that is not UTF-8. `what` names the part of the link in
// the refusal.
std::expected<std::string, std::string> decoded(std::string_view text, const char* what) {
    auto value = percentDecode(text);
    if (!value) return std::unexpected(std::string("malformed percent-encoding in the ") + what);
    if (!isValidUtf8(*value)) return std::unexpected(std::string("the ") + what + " is not valid UTF-8 text");
    return *value;
}

// "host:port" or "[v6]:port".
std::expected<std::pair<std::string, int>, std::string> splitHostPort(std::string_view authority) {
    std::string_view host;
    std::string_view port;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:443"
    // gives the host "::1", without brackets, and the port "443".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::unexpected("unclosed IPv6 address");
        host = authority.substr(1, close - 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.starts_with(':')) return std::unexpected("missing port");
        port = rest.substr(1);
    } else {
        const auto colon = authority.rfind(':');
        if (colon == std::string_view::npos) return std::unexpected("missing port");
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::unexpected("missing host");
    const auto number = parsePort(port);
    if (!number) return std::unexpected("invalid port \"" + std::string(port) + "\"");
    return std::pair{std::string(host), *number};
}

// scheme://userinfo@host:port[/path][?query][#fragment]
std::expected<Link, std::string> splitLink(std::string_view text) {
    Link link;
    const auto sep = text.find("://");
    if (sep == std::string_view::npos) return std::unexpected("not a link");
    link.scheme = lower(text.substr(0, sep));
    auto rest = text.substr(sep + 3);
    // The order of the cuts matters. The fragment goes first because a name may contain '?', '/'
    // or '@', and the query goes before the path because a value such as "path=/ws" contains a
    // slash.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        auto name = decoded(rest.substr(hash + 1), "name");
        if (!name) return std::unexpected(name.error());
        link.name = std::string(trim(*name));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        for (const auto& pair : split(rest.substr(question + 1), '&')) {
            // Tolerates "a=1&&b=2" and a trailing '&'.
            if (pair.empty()) continue;
            // Only the first '=' divides, so "k=abc=" keeps the value "abc=". Without '=' the
            // whole pair is the key and its value is empty, which `param` treats like a missing
            // key.
            const auto eq = pair.find('=');
            auto key = decoded(std::string_view(pair).substr(0, eq), "query");
            auto value = decoded(eq == std::string::npos ? std::string_view() : std::string_view(pair).substr(eq + 1),
                                 "query");
            if (!key) return std::unexpected(key.error());
            if (!value) return std::unexpected(value.error());
            // A key given twice keeps its last value.
            link.params[*key] = *value;
        }
        rest = rest.substr(0, question);
    }
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
    // The last '@' divides, so "p@ss@host:443" still gives the userinfo "p@ss". Without one the
    // userinfo stays empty and the scheme's own check refuses the link.
    const auto at = rest.rfind('@');
    if (at != std::string_view::npos) {
        link.userinfo = std::string(rest.substr(0, at));
        rest = rest.substr(at + 1);
    }
    auto hostPort = splitHostPort(rest);
    if (!hostPort) return std::unexpected(hostPort.error());
    link.host = hostPort->first;
    link.port = hostPort->second;
    return link;
}

// Gives the value of the first key in `keys` that is present and not empty, so the order of the
// names is their precedence. With {"sni", "peer"}, "sni=&peer=x" gives "x". Keys are compared
// case-sensitively.
std::string param(const Link& link, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto found = link.params.find(key); found != link.params.end() && !found->second.empty()) return found->second;
    }
    return {};
}

// Checks the form only: 36 characters, dashes at 8, 13, 18 and 23, and hexadecimal digits of
// either case elsewhere.
bool isUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Trims the items and drops empty ones: "h2, http/1.1," gives ["h2", "http/1.1"]. Starting from an
// array makes an input without items give [] rather than null.
Json listOf(const std::string& commaSeparated) {
    Json list = Json::array();
    for (const auto& item : split(commaSeparated, ',')) {
        if (!trim(item).empty()) list.push_back(std::string(trim(item)));
    }
    return list;
}

// The object keeps insertion order, so these four keys come first and the scheme's keys follow
// them.
Json base(const char* type, const Link& link) {
    Json out;
    out["type"] = type;
    out["tag"] = link.name;
    out["server"] = link.host;
    out["server_port"] = link.port;
    return out;
}

// The TLS block from the common query keys; nothing when the link turns TLS off.
std::optional<Json> tlsOf(const Link& link, bool onByDefault) {
    const auto security = lower(param(link, {"security"}));
    // "none" always turns TLS off, a missing value follows `onByDefault`, and any other value
    // turns it on. So without "security" a trojan link gets a TLS block and a vless link does not.
    if (security == "none" || (!onByDefault && security.empty())) return std::nullopt;
    Json tls;
    tls["enabled"] = true;
    if (auto sni = param(link, {"sni", "peer"}); !sni.empty()) tls["server_name"] = sni;
    const auto insecure = param(link, {"allowInsecure", "insecure", "allow_insecure"});
    if (insecure == "1" || insecure == "true") tls["insecure"] = true;
    if (auto alpn = param(link, {"alpn"}); !alpn.empty()) tls["alpn"] = listOf(alpn);
    if (auto fp = param(link, {"fp"}); !fp.empty()) tls["utls"] = Json{{"enabled", true}, {"fingerprint", fp}};
    if (security == "reality") {
        tls["reality"] = Json{{"enabled", true}, {"public_key", param(link, {"pbk"})}, {"short_id", param(link, {"sid"})}};
    }
    return tls;
}

// Serves both the query links and `vmess`, which name their fields differently, so it takes plain
// values. The host takes a different shape for each type: a header for ws, a list for http, a
// string for httpupgrade.
std::optional<Json> transportOf(const std::string& type, const std::string& path, const std::string& host,
                                const std::string& serviceName) {
    Json transport;
    if (type == "ws") {
        transport["type"] = "ws";
        if (!path.empty()) transport["path"] = path;
        if (!host.empty()) transport["headers"] = Json{{"Host", host}};
    } else if (type == "grpc") {
        transport["type"] = "grpc";
        if (!serviceName.empty()) transport["service_name"] = serviceName;
    } else if (type == "http" || type == "h2") {
        transport["type"] = "http";
        if (!path.empty()) transport["path"] = path;
        if (!host.empty()) transport["host"] = listOf(host);
    } else if (type == "httpupgrade") {
        transport["type"] = "httpupgrade";
        if (!path.empty()) transport["path"] = path;
        if (!host.empty()) transport["host"] = host;
    } else {
        return std::nullopt;  // plain TCP
    }
    return transport;
}

// A block that does not apply leaves its key out entirely instead of writing null.
void addTlsAndTransport(Json& out, const Link& link, bool tlsByDefault) {
    if (auto tls = tlsOf(link, tlsByDefault)) out["tls"] = *tls;
    if (auto transport = transportOf(lower(param(link, {"type"})), param(link, {"path"}), param(link, {"host"}),
                                     param(link, {"serviceName", "service_name"})))
        out["transport"] = *transport;
}

std::expected<Json, std::string> vless(const Link& link) {
    auto uuid = decoded(link.userinfo, "user");
    if (!uuid || !isUuid(*uuid)) return std::unexpected("missing or invalid user id");
    Json out = base("vless", link);
    out["uuid"] = *uuid;
    if (auto flow = param(link, {"flow"}); !flow.empty()) out["flow"] = flow;
    addTlsAndTransport(out, link, false);
    return out;
}

std::expected<Json, std::string> trojan(const Link& link) {
    auto password = decoded(link.userinfo, "password");
    if (!password) return std::unexpected(password.error());
    if (password->empty()) return std::unexpected("missing password");
    Json out = base("trojan", link);
    out["password"] = *password;
    addTlsAndTransport(out, link, true);
    return out;
}

std::expected<Json, std::string> hysteria2(const Link& link) {
    auto password = decoded(link.userinfo, "password");
    if (!password) return std::unexpected(password.error());
    if (password->empty()) return std::unexpected("missing password");
    Json out = base("hysteria2", link);
    out["password"] = *password;
    if (auto obfs = param(link, {"obfs"}); !obfs.empty())
        out["obfs"] = Json{{"type", obfs}, {"password", param(link, {"obfs-password"})}};
    // With TLS on by default, `tlsOf` gives nothing only for "security=none", which is why the
    // refusal can name that setting.
    auto tls = tlsOf(link, true);
    if (!tls) return std::unexpected("hysteria2 always runs over TLS: \"security=none\" is not possible");
    out["tls"] = std::move(*tls);
    return out;
}

std::expected<Json, std::string> tuic(const Link& link) {
    auto userinfo = decoded(link.userinfo, "user");
    if (!userinfo) return std::unexpected(userinfo.error());
    // The first colon divides, since a user id has none, so the password may contain colons.
    // Without a colon `substr` takes the whole text, and a valid id alone is then refused for its
    // missing password.
    const auto colon = userinfo->find(':');
    const auto uuid = userinfo->substr(0, colon);
    if (!isUuid(uuid)) return std::unexpected("missing or invalid user id");
    if (colon == std::string::npos || colon + 1 == userinfo->size()) return std::unexpected("missing password");
    Json out = base("tuic", link);
    out["uuid"] = uuid;
    out["password"] = userinfo->substr(colon + 1);
    if (auto cc = param(link, {"congestion_control"}); !cc.empty()) out["congestion_control"] = cc;
    if (auto mode = param(link, {"udp_relay_mode"}); !mode.empty()) out["udp_relay_mode"] = mode;
    auto tls = tlsOf(link, true);
    if (!tls) return std::unexpected("tuic always runs over TLS: \"security=none\" is not possible");
    out["tls"] = std::move(*tls);
    return out;
}

std::expected<Json, std::string> wireguard(const Link& link) {
    auto privateKey = decoded(link.userinfo, "private key");
    if (!privateKey) return std::unexpected(privateKey.error());
    if (privateKey->empty()) return std::unexpected("missing private key");
    const auto publicKey = param(link, {"publickey", "publicKey", "peer_public_key"});
    if (publicKey.empty()) return std::unexpected("missing peer public key");
    Json out = base("wireguard", link);
    out["private_key"] = *privateKey;
    out["peer_public_key"] = publicKey;
    if (auto address = param(link, {"address", "ip"}); !address.empty()) out["local_address"] = listOf(address);
    if (auto psk = param(link, {"presharedkey", "preSharedKey"}); !psk.empty()) out["pre_shared_key"] = psk;
    if (auto mtu = param(link, {"mtu"}); !mtu.empty()) {
        int value = 0;
        auto [ptr, ec] = std::from_chars(mtu.data(), mtu.data() + mtu.size(), value);
        // The number must fill the whole text and lie between 576 and 65535: "1420" is taken,
        // "1420b" and "575" are refused. A link without "mtu" gets no such key.
        if (ec != std::errc() || ptr != mtu.data() + mtu.size() || value < 576 || value > 65535)
            return std::unexpected("invalid mtu");
        out["mtu"] = value;
    }
    return out;
}

// ss://base64(method:password)@host:port#name, ss://method:password@host:port, or the older
// ss://base64(method:password@host:port)#name.
std::expected<Json, std::string> shadowsocks(std::string_view text) {
    std::string rewritten(text);
    const auto body = text.substr(5);
    // Leaves the name and query out of the search for '@', which would otherwise mistake an '@' in
    // the name for the one before the host.
    const auto bodyEnd = body.find_first_of("#?");
    const auto main = body.substr(0, bodyEnd);
    if (main.find('@') == std::string_view::npos) {
        auto plain = decodeBase64(main);
        if (!plain || plain->find('@') == std::string::npos) return std::unexpected("invalid encoded content");
        if (!isValidUtf8(*plain)) return std::unexpected("the encoded content is not valid UTF-8 text");
        // The decoded body is put back into a plain link with its old query and name, so both
        // forms go through the same `splitLink`.
        rewritten = "ss://" + *plain + std::string(bodyEnd == std::string_view::npos ? "" : body.substr(bodyEnd));
    }
    auto link = splitLink(rewritten);
    if (!link) return std::unexpected(link.error());
    std::string userinfo;
    // Base64 counts only if the result is text with a colon. A plain userinfo that happens to
    // decode into something else falls through to percent-decoding.
    if (auto decodedInfo = decodeBase64(link->userinfo); decodedInfo && decodedInfo->find(':') != std::string::npos &&
                                                         isValidUtf8(*decodedInfo)) {
        userinfo = *decodedInfo;
    } else {
        auto plain = decoded(link->userinfo, "user");
        if (!plain) return std::unexpected(plain.error());
        userinfo = *plain;
    }
    // The first colon ends the method: "m:a:b" gives the method "m" and the password "a:b".
    const auto colon = userinfo.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == userinfo.size())
        return std::unexpected("missing method or password");
    Json out = base("shadowsocks", *link);
    out["method"] = userinfo.substr(0, colon);
    out["password"] = userinfo.substr(colon + 1);
    return out;
}

// vmess://base64 of a JSON object with add, port, id, aid, net, type, host, path, tls, sni, ps.
std::expected<Json, std::string> vmess(std::string_view text) {
    auto plain = decodeBase64(text.substr(8));
    if (!plain) return std::unexpected("not Base64-encoded");
    // Runs on the text before parsing, so a document nested too deeply is never built.
    if (nestsDeeperThan(*plain, kMaxJsonDepth)) return std::unexpected("the encoded JSON nests too deeply");
    // The last argument turns exceptions off; a syntax error gives a discarded value, which the
    // next line refuses.
    const auto doc = Json::parse(*plain, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::unexpected("not an encoded JSON object");
    // Numbers and strings are both accepted: a port of 443 or "443" gives "443". A missing key or
    // another type gives an empty text. The `contains` check is required, because `[]` on a const
    // object must not be used with a missing key.
    auto field = [&doc](const char* key) -> std::string {
        if (!doc.contains(key)) return {};
        const auto& v = doc[key];
        if (v.is_string()) return v.get<std::string>();
        if (v.is_number_integer()) return std::to_string(v.get<long long>());
        return {};
    };
    Link link;
    link.host = field("add");
    link.name = std::string(trim(field("ps")));
    const auto port = parsePort(field("port"));
    if (link.host.empty()) return std::unexpected("missing host");
    if (!port) return std::unexpected("invalid port");
    link.port = *port;
    const auto uuid = field("id");
    if (!isUuid(uuid)) return std::unexpected("missing or invalid user id");
    Json out = base("vmess", link);
    out["uuid"] = uuid;
    out["security"] = field("scy").empty() ? "auto" : field("scy");
    int alterId = 0;
    const auto aid = field("aid");
    // The result is ignored on purpose of the default: `from_chars` leaves 0 in place when "aid"
    // is missing or does not start with a number.
    std::from_chars(aid.data(), aid.data() + aid.size(), alterId);
    out["alter_id"] = alterId;
    if (lower(field("tls")) == "tls") {
        Json tls{{"enabled", true}};
        if (auto sni = field("sni"); !sni.empty()) tls["server_name"] = sni;
        out["tls"] = tls;
    }
    // "path" is passed twice because it also carries the service name for grpc; each transport
    // type reads only one of the two.
    if (auto transport = transportOf(lower(field("net")), field("path"), field("host"), field("path")))
        out["transport"] = *transport;
    return out;
}

}  // namespace

std::expected<Json, std::string> parseShareLink(std::string_view text) {
    const auto sep = text.find("://");
    if (sep == std::string_view::npos) return std::unexpected("not a link");
    const auto scheme = lower(text.substr(0, sep));
    if (scheme == "vmess") return vmess(text);
    if (scheme == "ss") return shadowsocks(text);
    if (scheme != "vless" && scheme != "trojan" && scheme != "hysteria2" && scheme != "hy2" && scheme != "tuic" &&
        scheme != "wireguard")
        return std::unexpected("unsupported scheme \"" + scheme + "\"");
    auto link = splitLink(text);
    if (!link) return std::unexpected(link.error());
    if (scheme == "vless") return vless(*link);
    if (scheme == "trojan") return trojan(*link);
    if (scheme == "tuic") return tuic(*link);
    if (scheme == "wireguard") return wireguard(*link);
    // Only "hysteria2" and "hy2" get this far. A new scheme needs an entry both in the check above
    // and in this chain: in the check alone, it would be built as hysteria2.
    return hysteria2(*link);
}

}  // namespace tavrik_core
