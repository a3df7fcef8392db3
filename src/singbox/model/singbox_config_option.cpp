/*
 * Turns the option record into the JSON document handed to the core and back, and derives its hash
 * and diagnostic text. Writing starts from the fields in toJson, which toString also uses, so a
 * log line and the document share one source. Reading goes the other way: fromJson wraps the
 * document in a StrictJsonObject and fills the fields one by one, and the first mismatch throws
 * and comes back as the failure text. The nested records convert themselves under their own keys.
 * A new field has to be added to the hash, the writer and the reader together, at the same
 * position.
 */
#include "singbox/model/singbox_config_option.h"

#include "singbox/model/option_record_support.h"
#include "utils/interval_in_seconds_converter.h"

#include <string>

namespace zarvo {

namespace {

// Gives the JSON assignment an owned string of the enumeration's document text.
// StrictJsonObject::enumeration reads that text back through fromDocumentText, so the two lookups
// have to agree for a round trip to work.
template <OptionEnum E>
std::string text(E value) {
    return std::string(documentText(value));
}

}  // namespace

std::size_t SingboxConfigOption::hash() const {
    // Lists the same 38 fields that the defaulted operator== compares, so equal options hash
    // equally. The interval enters as its count of microseconds: 600 s and 600.5 s hash as
    // 600000000 and 600500000, although both are written to JSON as 600.
    return hashFields(region, balancerStrategy, useXrayCoreWhenPossible, executeConfigAsIs, logLevel,
                      resolveDestination, ipv6Mode, remoteDnsAddress, remoteDnsDomainStrategy, directDnsAddress,
                      directDnsDomainStrategy, mixedPort, tproxyPort, directPort, redirectPort, enableMixedPort,
                      enableTproxyPort, enableDirectPort, enableRedirectPort, tunImplementation, mtu, strictRoute,
                      tunInterfaceName,
                      connectionTestUrl, urlTestInterval.count(), enableClashApi, clashApiPort, enableTun,
                      setSystemProxy, allowConnectionFromLan, lanSharingPassword, enableFakeDns,
                      independentDnsCache, routeRule, tlsTricks, chainStatus, extraSecurity, unblocker);
}

// Built from toJson, so a key missing there is missing here too. Use this form for logs: toJson
// holds the LAN password in plain text.
QString SingboxConfigOption::toString() const { return diagnosticText("SingboxConfigOption", toJson()); }

nlohmann::ordered_json SingboxConfigOption::toJson() const {
    // An ordered_json object keeps insertion order, so the order of the assignments below is the
    // key order of the document.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["region"] = utf8(region);
    json["balancer-strategy"] = text(balancerStrategy);
    json["use-xray-core-when-possible"] = useXrayCoreWhenPossible;
    json["execute-config-as-is"] = executeConfigAsIs;
    json["log-level"] = text(logLevel);
    json["resolve-destination"] = resolveDestination;
    json["ipv6-mode"] = text(ipv6Mode);
    json["remote-dns-address"] = utf8(remoteDnsAddress);
    json["remote-dns-domain-strategy"] = text(remoteDnsDomainStrategy);
    json["direct-dns-address"] = utf8(directDnsAddress);
    json["direct-dns-domain-strategy"] = text(directDnsDomainStrategy);
    json["mixed-port"] = mixedPort;
    json["tproxy-port"] = tproxyPort;
    json["direct-port"] = directPort;
    json["redirect-port"] = redirectPort;
    json["enable-mixed-port"] = enableMixedPort;
    json["enable-tproxy-port"] = enableTproxyPort;
    json["enable-direct-port"] = enableDirectPort;
    json["enable-redirect-port"] = enableRedirectPort;
    json["tun-implementation"] = text(tunImplementation);
    json["mtu"] = mtu;
    json["strict-route"] = strictRoute;
    json["tun-interface-name"] = utf8(tunInterfaceName);
    json["connection-test-url"] = utf8(connectionTestUrl);
    // Whole seconds, while the field counts microseconds: 1500000 is written as 1 and read back as
    // 1000000, so a fraction does not survive a round trip.
    json["url-test-interval"] = IntervalInSecondsConverter::toJson(urlTestInterval);
    json["enable-clash-api"] = enableClashApi;
    json["clash-api-port"] = clashApiPort;
    json["enable-tun"] = enableTun;
    json["set-system-proxy"] = setSystemProxy;
    json["allow-connection-from-lan"] = allowConnectionFromLan;
    json["lan-sharing-password"] = utf8(lanSharingPassword);
    json["enable-fake-dns"] = enableFakeDns;
    json["independent-dns-cache"] = independentDnsCache;
    // Stored as raw JSON and written without conversion. On reading, its outer type is checked to
    // be an object, but its contents are not.
    json["route-rule"] = routeRule.json();
    json["tls-tricks"] = tlsTricks.toJson();
    json["chain-status"] = text(chainStatus);
    json["extra-security"] = extraSecurity.toJson();
    json["unblocker"] = unblocker.toJson();
    return json;
}

std::expected<SingboxConfigOption, QString> SingboxConfigOption::fromJson(const nlohmann::ordered_json& json) {
    // Catches StrictJsonError alone; any other exception, such as a failed allocation, passes
    // through to the caller. A field is not defaulted when its key is absent, so an empty object
    // fails with "region" is missing.
    return readStrictly([&] {
        // The empty path marks the document itself, so top-level errors name the bare key, while
        // nested() adds a prefix, as in "tls-tricks.fragment-size". The reader keeps a reference
        // to `json`, which outlives it here.
        const StrictJsonObject o(json, {});
        // Braced initialisation runs in order, so the first offending key in document order is named.
        return SingboxConfigOption{
            .region = o.text("region"),
            .balancerStrategy = o.enumeration<BalancerStrategy>("balancer-strategy"),
            .useXrayCoreWhenPossible = o.boolean("use-xray-core-when-possible"),
            .executeConfigAsIs = o.boolean("execute-config-as-is"),
            .logLevel = o.enumeration<LogLevel>("log-level"),
            .resolveDestination = o.boolean("resolve-destination"),
            .ipv6Mode = o.enumeration<IPv6Mode>("ipv6-mode"),
            .remoteDnsAddress = o.text("remote-dns-address"),
            .remoteDnsDomainStrategy = o.enumeration<DomainStrategy>("remote-dns-domain-strategy"),
            .directDnsAddress = o.text("direct-dns-address"),
            .directDnsDomainStrategy = o.enumeration<DomainStrategy>("direct-dns-domain-strategy"),
            .mixedPort = o.integer("mixed-port"),
            .tproxyPort = o.integer("tproxy-port"),
            .directPort = o.integer("direct-port"),
            .redirectPort = o.integer("redirect-port"),
            .enableMixedPort = o.boolean("enable-mixed-port"),
            .enableTproxyPort = o.boolean("enable-tproxy-port"),
            .enableDirectPort = o.boolean("enable-direct-port"),
            .enableRedirectPort = o.boolean("enable-redirect-port"),
            .tunImplementation = o.enumeration<TunImplementation>("tun-implementation"),
            .mtu = o.integer("mtu"),
            .strictRoute = o.boolean("strict-route"),
            .tunInterfaceName = o.text("tun-interface-name"),
            .connectionTestUrl = o.text("connection-test-url"),
            .urlTestInterval = o.seconds("url-test-interval"),
            .enableClashApi = o.boolean("enable-clash-api"),
            .clashApiPort = o.integer("clash-api-port"),
            .enableTun = o.boolean("enable-tun"),
            .setSystemProxy = o.boolean("set-system-proxy"),
            .allowConnectionFromLan = o.boolean("allow-connection-from-lan"),
            .lanSharingPassword = o.text("lan-sharing-password"),
            .enableFakeDns = o.boolean("enable-fake-dns"),
            .independentDnsCache = o.boolean("independent-dns-cache"),
            .routeRule = ReadOnlyJsonMap(o.object("route-rule")),
            .tlsTricks = SingboxTlsTricks::read(o.nested("tls-tricks")),
            .chainStatus = o.enumeration<ChainStatus>("chain-status"),
            .extraSecurity = SingboxExtraSecurityOption::read(o.nested("extra-security")),
            .unblocker = SingboxUnblockerOption::read(o.nested("unblocker")),
        };
    });
}

}  // namespace zarvo
