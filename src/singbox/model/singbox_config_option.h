#pragma once

#include "singbox/model/option_enums.h"
#include "singbox/model/read_only_json_map.h"
#include "singbox/model/singbox_chain_options.h"
#include "singbox/model/singbox_tls_tricks.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <expected>

namespace zarvo {

// The option document: every user option the core needs for a connection. The core receives its
// JSON form; a profile's override is merged into that form and read back. The JSON object has 38
// keys, always all written, in the order of the fields below; reading it back is strict (see
// `fromJson`).
// The name the core gives its TUN device in VPN mode. The foreign-VPN guard leaves it out by this
// exact name, so a device the core left behind never counts as another VPN.
inline const QString kCoreTunInterface = QStringLiteral("tavrik-tun");

struct SingboxConfigOption {
    QString region;                                   // "region": a Region name, passed on as it is
    BalancerStrategy balancerStrategy{};              // "balancer-strategy"
    bool useXrayCoreWhenPossible = false;             // "use-xray-core-when-possible"
    bool executeConfigAsIs = false;                   // "execute-config-as-is"
    LogLevel logLevel{};                              // "log-level"
    bool resolveDestination = false;                  // "resolve-destination"
    IPv6Mode ipv6Mode{};                              // "ipv6-mode"
    QString remoteDnsAddress;                         // "remote-dns-address"
    DomainStrategy remoteDnsDomainStrategy{};         // "remote-dns-domain-strategy"
    QString directDnsAddress;                         // "direct-dns-address"
    DomainStrategy directDnsDomainStrategy{};         // "direct-dns-domain-strategy"
    qint64 mixedPort = 0;                             // "mixed-port"
    qint64 tproxyPort = 0;                            // "tproxy-port"
    qint64 directPort = 0;                            // "direct-port"
    qint64 redirectPort = 0;                          // "redirect-port"
    bool enableMixedPort = false;                     // "enable-mixed-port"
    bool enableTproxyPort = false;                    // "enable-tproxy-port"
    bool enableDirectPort = false;                    // "enable-direct-port"
    bool enableRedirectPort = false;                  // "enable-redirect-port"
    TunImplementation tunImplementation{};            // "tun-implementation"
    qint64 mtu = 0;                                   // "mtu"
    bool strictRoute = false;                         // "strict-route"
    QString tunInterfaceName;                         // "tun-interface-name": the core's TUN device
    QString connectionTestUrl;                        // "connection-test-url"
    std::chrono::microseconds urlTestInterval{};      // "url-test-interval", in whole seconds
    bool enableClashApi = false;                      // "enable-clash-api"
    qint64 clashApiPort = 0;                          // "clash-api-port"
    bool enableTun = false;                           // "enable-tun"
    bool setSystemProxy = false;                      // "set-system-proxy"
    bool allowConnectionFromLan = false;              // "allow-connection-from-lan"
    QString lanSharingPassword;                       // "lan-sharing-password"
    bool enableFakeDns = false;                       // "enable-fake-dns"
    bool independentDnsCache = false;                 // "independent-dns-cache"
    ReadOnlyJsonMap routeRule;                        // "route-rule": proto3 JSON of the rule list
    SingboxTlsTricks tlsTricks;                       // "tls-tricks"
    ChainStatus chainStatus{};                        // "chain-status"
    SingboxExtraSecurityOption extraSecurity;         // "extra-security"
    SingboxUnblockerOption unblocker;                 // "unblocker"

    bool operator==(const SingboxConfigOption&) const = default;
    std::size_t hash() const;
    // "SingboxConfigOption(" + the JSON form + ")", secrets masked.
    QString toString() const;

    // Enumerations as their document texts, the interval in whole seconds (fractions dropped),
    // ranges in their text form, the profile ids as null when absent, the route rule unchanged.
    nlohmann::ordered_json toJson() const;
    // The exact inverse, strict: every key must be present with a value of its type; integers
    // take the integer part of any number; an enumeration text must match exactly; a range text
    // must parse (the empty text is a range without bounds). Keys it does not know are ignored.
    // The failure names the first offending key.
    static std::expected<SingboxConfigOption, QString> fromJson(const nlohmann::ordered_json& json);
};

}  // namespace zarvo

template <>
struct std::hash<zarvo::SingboxConfigOption> {
    std::size_t operator()(const zarvo::SingboxConfigOption& option) const noexcept { return option.hash(); }
};
