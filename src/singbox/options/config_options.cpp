/*
 * Defines the user's core settings as preference providers, each made of a storage key, a default
 * and options that say how the value is stored, checked or suggested. Helpers at the top build
 * those options, so settings of one kind share one rule. Further down, `preferences` pairs
 * providers with the dotted paths used for export, and privatePreferencesKeys names some of those
 * paths as private. Objects in one file are initialised from top to bottom, so the two suggestion
 * functions may be called while the providers are set up, and the export list stays below the
 * providers defined here.
 */
#include "singbox/options/config_options.h"

#include "utils/validators.h"

namespace zarvo::singbox {

namespace {

// T is the type the program works with and P the type put into storage. Pref<LogLevel, QString>
// keeps an enumeration in memory and a text in the store; Pref<bool> uses one type for both.
template <class T, class P = T>
using Pref = PreferencesNotifier<T, P>;

// Called without a length, fromUtf16 reads up to the terminating zero, so the address constants
// have to be zero-terminated.
QString resolver(const char16_t* address) { return QString::fromUtf16(address); }

// isPort works on text, so 12335 is checked as "12335". The check sees one port at a time and
// cannot tell whether two settings share a number.
bool isPortNumber(const int& port) { return isPort(QString::number(port)); }

// An enumeration stored by its key text, read back as the first of `choices` with that key.
template <KeyedOptionEnum E, std::size_t N>
PreferenceOptions<E, QString> byKey(const std::array<E, N>& choices) {
    // Copies the fixed array into the vector storedByKey takes, keeping its order, which decides
    // the result if two values share a key. A value left out of `choices` cannot be read back from
    // its stored key.
    return storedByKey<E>(std::vector<E>(choices.begin(), choices.end()), [](E value) { return optionKeyText(value); });
}

// Fills possibleValues and leaves the validator as it is by default. A setting that needs both a
// list and a check sets both members itself, as remoteDnsAddress does.
template <class T>
PreferenceOptions<T> suggesting(std::vector<T> values) {
    PreferenceOptions<T> options;
    options.possibleValues = std::move(values);
    return options;
}

// Shared by the port settings, so a change to the check reaches all of those that pass it, from
// the Clash API port to the WARP port of the unblocker.
PreferenceOptions<int> portChecked() {
    PreferenceOptions<int> options;
    options.validator = isPortNumber;
    return options;
}

// A text kept out of log lines.
PreferenceOptions<QString> secret() {
    PreferenceOptions<QString> options;
    options.sensitive = true;
    return options;
}

}  // namespace

// The second entry is the same expression as the default of remoteDnsAddress; change both
// together, or the default drops out of its own list. The https entries carry the path /dns-query
// because DNS over HTTPS is addressed by a full URL, while the tcp entries need just the server.
std::vector<QString> remoteDnsSuggestions() {
    using namespace dns_resolvers;
    return {
        QStringLiteral("local"),
        QStringLiteral("tcp://") + resolver(firstRemoteResolver),
        QStringLiteral("tcp://") + resolver(secondRemoteResolver),
        QStringLiteral("https://") + resolver(secondRemoteResolver) + QStringLiteral("/dns-query"),
        QStringLiteral("https://") + resolver(resolverHostName) + QStringLiteral("/dns-query"),
        QStringLiteral("tcp://") + resolver(thirdRemoteResolver),
    };
}

// The default of connectionTestUrl appears here as the same literal, so edit both together. The
// last two entries come from the constant that the DNS suggestions use as well; changing it alters
// both lists. The answers differ by entry: generate_204 returns an empty 204, others return a
// small page.
std::vector<QString> connectionTestUrlSuggestions() {
    return {
        QStringLiteral("http://connectivitycheck.gstatic.com/generate_204"),
        QStringLiteral("http://www.gstatic.com/generate_204"),
        QStringLiteral("https://www.gstatic.com/generate_204"),
        QStringLiteral("https://connectivitycheck.gstatic.com/generate_204"),
        QStringLiteral("http://detectportal.firefox.com/success.txt"),
        QStringLiteral("http://example.com"),
        QStringLiteral("http://www.msftconnecttest.com/connecttest.txt"),
        QStringLiteral("http://captive.apple.com/hotspot-detect.html"),
        QStringLiteral("https://") + resolver(dns_resolvers::secondRemoteResolver),
        QStringLiteral("http://") + resolver(dns_resolvers::secondRemoteResolver),
    };
}

// ---- General, DNS and core behaviour ----------------------------------------------------------

const PreferenceProvider<ServiceMode, QString> ConfigOptions::serviceMode = Pref<ServiceMode, QString>::create(
    QStringLiteral("service-mode"), ServiceMode::systemProxy, byKey(serviceModeChoices));

// Takes its choices from EnumInfo, so a new enumerator listed there becomes storable without an
// edit here. The service mode above uses a separate list, serviceModeChoices, which has to be
// extended by hand.
const PreferenceProvider<BalancerStrategy, QString> ConfigOptions::balancerStrategy =
    Pref<BalancerStrategy, QString>::create(QStringLiteral("balancer-strategy"), BalancerStrategy::roundRobin,
                                            byKey(EnumInfo<BalancerStrategy>::values));

// Stored through storedByName, not byKey. The two take the stored text from different sources, so
// swapping one for the other can make values that are already saved unreadable.
const PreferenceProvider<LogLevel, QString> ConfigOptions::logLevel =
    Pref<LogLevel, QString>::create(QStringLiteral("log-level"), LogLevel::warn, storedByName<LogLevel>());

const PreferenceProvider<bool> ConfigOptions::resolveDestination =
    Pref<bool>::create(QStringLiteral("resolve-destination"), false);

const PreferenceProvider<IPv6Mode, QString> ConfigOptions::ipv6Mode = Pref<IPv6Mode, QString>::create(
    QStringLiteral("ipv6-mode"), IPv6Mode::disable, byKey(EnumInfo<IPv6Mode>::values));

// The suggestions include "local", which has no scheme, so the check asks for text that is not
// blank and does not demand a URL.
const PreferenceProvider<QString> ConfigOptions::remoteDnsAddress = Pref<QString>::create(
    QStringLiteral("remote-dns-address"), QStringLiteral("tcp://") + resolver(dns_resolvers::firstRemoteResolver),
    {.possibleValues = remoteDnsSuggestions(), .validator = isNotBlank});

// The enumerator is spelled auto_ because auto is a C++ keyword. The stored text comes from byKey,
// not from this spelling.
const PreferenceProvider<DomainStrategy, QString> ConfigOptions::remoteDnsDomainStrategy =
    Pref<DomainStrategy, QString>::create(QStringLiteral("remote-dns-domain-strategy"), DomainStrategy::auto_,
                                          byKey(EnumInfo<DomainStrategy>::values));

// Same type, default and choices as the remote strategy, but a key of its own, so the two settings
// change independently.
const PreferenceProvider<DomainStrategy, QString> ConfigOptions::directDnsDomainStrategy =
    Pref<DomainStrategy, QString>::create(QStringLiteral("direct-dns-domain-strategy"), DomainStrategy::auto_,
                                          byKey(EnumInfo<DomainStrategy>::values));

// Stricter than the DNS address: the text must also pass isUrl. The blank test runs first, so
// isUrl is not called for blank text.
const PreferenceProvider<QString> ConfigOptions::connectionTestUrl = Pref<QString>::create(
    QStringLiteral("connection-test-url"), QStringLiteral("http://captive.apple.com/hotspot-detect.html"),
    {.possibleValues = connectionTestUrlSuggestions(),
     .validator = [](const QString& url) { return isNotBlank(url) && isUrl(url); }});

namespace {

// The range the settings dialog offers, 1 to 60 minutes; a stored value outside it reads as the default.
PreferenceOptions<std::chrono::seconds, qint64> urlTestIntervalOptions() {
    auto options = storedAsSeconds<std::chrono::seconds>();
    // Both ends count as valid. With whole seconds, 60 and 3600 pass while 59 and 3601 are
    // refused; chrono converts the minutes for the comparison.
    options.validator = [](const std::chrono::seconds& interval) {
        return interval >= std::chrono::minutes(1) && interval <= std::chrono::minutes(60);
    };
    return options;
}

}  // namespace

// The default of 600 s is ten minutes, inside the range above. This setting counts in seconds,
// whereas SingboxConfigOption holds microseconds, so the same interval is 600000000 there and 600
// again in the JSON.
const PreferenceProvider<std::chrono::seconds, qint64> ConfigOptions::urlTestInterval =
    Pref<std::chrono::seconds, qint64>::create(QStringLiteral("url-test-interval"), std::chrono::seconds(600),
                                               urlTestIntervalOptions());

// Has no entry in `preferences`, while the port below has one. A provider gets an export path by
// being added to that list, not by being defined.
const PreferenceProvider<bool> ConfigOptions::enableClashApi = Pref<bool>::create(QStringLiteral("enable-clash-api"), true);
const PreferenceProvider<int> ConfigOptions::clashApiPort =
    Pref<int>::create(QStringLiteral("clash-api-port"), 16756, portChecked());
const PreferenceProvider<bool> ConfigOptions::enableFakeDns = Pref<bool>::create(QStringLiteral("enable-fake-dns"), false);
const PreferenceProvider<bool> ConfigOptions::independentDnsCache =
    Pref<bool>::create(QStringLiteral("independent-dns-cache"), true);
// The key is button-status-icons, without the "show" of the member name. SingboxConfigOption has
// no field for it, so it is not part of the document for the core.
const PreferenceProvider<bool> ConfigOptions::buttonShowStatusIcons =
    Pref<bool>::create(QStringLiteral("button-status-icons"), false);

// ---- Inbound and LAN sharing --------------------------------------------------------------------

const PreferenceProvider<int> ConfigOptions::tproxyPort = Pref<int>::create(QStringLiteral("tproxy-port"), 12335, portChecked());
// The default ports run 12335 for tproxy, 12336 for redirect and 12337 for direct, so they do not
// collide. Keep new defaults distinct, since two listeners cannot normally bind the same address
// and port. SingboxConfigOption lists direct before redirect, the reverse of the numbering here.
const PreferenceProvider<int> ConfigOptions::redirectPort =
    Pref<int>::create(QStringLiteral("redirect-port"), 12336, portChecked());
const PreferenceProvider<int> ConfigOptions::directPort = Pref<int>::create(QStringLiteral("direct-port"), 12337, portChecked());
// The switches are stored apart from the port numbers, so turning a port off leaves its number in
// place for the next time it is turned on.
const PreferenceProvider<bool> ConfigOptions::enableMixedPort = Pref<bool>::create(QStringLiteral("enable-mixed-port"), true);
const PreferenceProvider<bool> ConfigOptions::enableTproxyPort =
    Pref<bool>::create(QStringLiteral("enable-tproxy-port"), true);
const PreferenceProvider<bool> ConfigOptions::enableRedirectPort =
    Pref<bool>::create(QStringLiteral("enable-redirect-port"), true);
const PreferenceProvider<bool> ConfigOptions::enableDirectPort =
    Pref<bool>::create(QStringLiteral("enable-direct-port"), true);

// Stored by name, like the log level; the document text the core receives comes from documentText
// instead, so storage and document are separate mappings.
const PreferenceProvider<TunImplementation, QString> ConfigOptions::tunImplementation =
    Pref<TunImplementation, QString>::create(QStringLiteral("tun-implementation"), TunImplementation::gvisor,
                                             storedByName<TunImplementation>());

// An int here and a qint64 in SingboxConfigOption, as with the ports; the widening loses nothing.
const PreferenceProvider<int> ConfigOptions::mtu = Pref<int>::create(QStringLiteral("mtu"), 9000);
const PreferenceProvider<bool> ConfigOptions::strictRoute = Pref<bool>::create(QStringLiteral("strict-route"), true);
// Off by default, so sharing with the local network takes a deliberate choice by the user.
const PreferenceProvider<bool> ConfigOptions::allowConnectionFromLan =
    Pref<bool>::create(QStringLiteral("allow-connection-from-lan"), false);
// Underscores, unlike the other keys of the core options.
const PreferenceProvider<QString> ConfigOptions::lanSharingPassword =
    Pref<QString>::create(QStringLiteral("lan_sharing_password"), QString(), secret());

// ---- TLS tricks ---------------------------------------------------------------------------------

const PreferenceProvider<QString> ConfigOptions::fragmentPackets = Pref<QString>::create(
    QStringLiteral("fragment-packets"), QStringLiteral("tlshello"),
    suggesting<QString>({QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"),
                         QStringLiteral("1-4"), QStringLiteral("1-5")}));

// One setting has three names: stored as tls-fragment-size, exported as tls-tricks.fragment-size,
// and written for the core as fragment-size inside tls-tricks. Renaming the stored key would cut
// users off from the value they saved. The bounds are 10 and 30, kept as one text rather than two
// numbers.
const PreferenceProvider<OptionalRange, QString> ConfigOptions::tlsFragmentSize =
    Pref<OptionalRange, QString>::create(QStringLiteral("tls-fragment-size"), OptionalRange{10, 30}, storedAsRange(false));
const PreferenceProvider<OptionalRange, QString> ConfigOptions::tlsFragmentSleep =
    Pref<OptionalRange, QString>::create(QStringLiteral("tls-fragment-sleep"), OptionalRange{2, 8}, storedAsRange(false));
const PreferenceProvider<bool> ConfigOptions::enableTlsMixedSniCase =
    Pref<bool>::create(QStringLiteral("enable-tls-mixed-sni-case"), false);
const PreferenceProvider<bool> ConfigOptions::enableTlsPadding = Pref<bool>::create(QStringLiteral("enable-tls-padding"), false);
// The TLS ranges pass false to storedAsRange and the WARP noise ranges further down pass true, so
// an options argument copied from one group to the other changes the behaviour.
const PreferenceProvider<OptionalRange, QString> ConfigOptions::tlsPaddingSize =
    Pref<OptionalRange, QString>::create(QStringLiteral("tls-padding-size"), OptionalRange{1, 1500}, storedAsRange(false));

// ---- Chained layers -----------------------------------------------------------------------------

const PreferenceProvider<ChainStatus, QString> ConfigOptions::chainStatus =
    Pref<ChainStatus, QString>::create(QStringLiteral("chain-status"), ChainStatus::off, storedByName<ChainStatus>());

// The two chained layers have parallel settings with separate keys, but their default modes
// differ: warp here and psiphon for the unblocker. A shared definition for both would lose that.
const PreferenceProvider<ChainMode, QString> ConfigOptions::extraSecurityMode =
    Pref<ChainMode, QString>::create(QStringLiteral("extra-security-mode"), ChainMode::warp, storedByName<ChainMode>());
// secret() concerns log lines. Marking the value as private for export is a separate step, done by
// listing its dotted path in privatePreferencesKeys.
const PreferenceProvider<QString> ConfigOptions::extraSecurityWarpLicenseKey =
    Pref<QString>::create(QStringLiteral("extra-security-warp-license-key"), QString(), secret());
// Each layer has its own region, so choosing one for extra security leaves the unblocker at its
// own value.
const PreferenceProvider<PsiphonRegion, QString> ConfigOptions::extraSecurityPsiphonRegion =
    Pref<PsiphonRegion, QString>::create(QStringLiteral("extra-security-psiphon-region"), PsiphonRegion::auto_,
                                         storedByName<PsiphonRegion>());
const PreferenceProvider<QString> ConfigOptions::extraSecurityPsiphonConduitPairingId =
    Pref<QString>::create(QStringLiteral("extra-security-psiphon-conduit-pairing-id"), QString(), secret());

const PreferenceProvider<ChainMode, QString> ConfigOptions::unblockerMode =
    Pref<ChainMode, QString>::create(QStringLiteral("unblocker-mode"), ChainMode::psiphon, storedByName<ChainMode>());
const PreferenceProvider<QString> ConfigOptions::unblockerWarpLicenseKey =
    Pref<QString>::create(QStringLiteral("unblocker-warp-license-key"), QString(), secret());
// The default is the word "auto", not an address, so a check that accepts nothing but IP addresses
// would refuse it.
const PreferenceProvider<QString> ConfigOptions::unblockerWarpCleanIp =
    Pref<QString>::create(QStringLiteral("unblocker-warp-clean-ip"), QStringLiteral("auto"));
// The default is 0, unlike the other ports here, which start at a concrete number. The names
// differ too: stored as unblocker-warp-port, exported as unblocker.warp.clean-port.
const PreferenceProvider<int> ConfigOptions::unblockerWarpPort =
    Pref<int>::create(QStringLiteral("unblocker-warp-port"), 0, portChecked());
const PreferenceProvider<OptionalRange, QString> ConfigOptions::unblockerWarpNoise =
    Pref<OptionalRange, QString>::create(QStringLiteral("unblocker-warp-noise"), OptionalRange{1, 3}, storedAsRange(true));
// A free text with neither suggestions nor a validator, unlike fragmentPackets, which offers a
// list.
const PreferenceProvider<QString> ConfigOptions::unblockerWarpNoiseMode =
    Pref<QString>::create(QStringLiteral("unblocker-warp-noise-mode"), QStringLiteral("m4"));
// Size and delay have the same default bounds, 10 and 30, but are separate settings with separate
// keys; changing one default does not move the other.
const PreferenceProvider<OptionalRange, QString> ConfigOptions::unblockerWarpNoiseSize = Pref<OptionalRange, QString>::create(
    QStringLiteral("unblocker-warp-noise-size"), OptionalRange{10, 30}, storedAsRange(true));
const PreferenceProvider<OptionalRange, QString> ConfigOptions::unblockerWarpNoiseDelay = Pref<OptionalRange, QString>::create(
    QStringLiteral("unblocker-warp-noise-delay"), OptionalRange{10, 30}, storedAsRange(true));
const PreferenceProvider<PsiphonRegion, QString> ConfigOptions::unblockerPsiphonRegion =
    Pref<PsiphonRegion, QString>::create(QStringLiteral("unblocker-psiphon-region"), PsiphonRegion::auto_,
                                         storedByName<PsiphonRegion>());
const PreferenceProvider<QString> ConfigOptions::unblockerPsiphonConduitPairingId =
    Pref<QString>::create(QStringLiteral("unblocker-psiphon-conduit-pairing-id"), QString(), secret());

// ---- Export paths -------------------------------------------------------------------------------

const std::vector<ExportPath> ConfigOptions::preferences{
    exportPath(QStringLiteral("region"), region),
    exportPath(QStringLiteral("balancer-strategy"), balancerStrategy),
    exportPath(QStringLiteral("use-xray-core-when-possible"), useXrayCoreWhenPossible),
    exportPath(QStringLiteral("service-mode"), serviceMode),
    exportPath(QStringLiteral("log-level"), logLevel),
    exportPath(QStringLiteral("resolve-destination"), resolveDestination),
    exportPath(QStringLiteral("ipv6-mode"), ipv6Mode),
    exportPath(QStringLiteral("remote-dns-address"), remoteDnsAddress),
    exportPath(QStringLiteral("remote-dns-domain-strategy"), remoteDnsDomainStrategy),
    exportPath(QStringLiteral("direct-dns-address"), directDnsAddress),
    exportPath(QStringLiteral("direct-dns-domain-strategy"), directDnsDomainStrategy),
    exportPath(QStringLiteral("mixed-port"), mixedPort),
    exportPath(QStringLiteral("tproxy-port"), tproxyPort),
    exportPath(QStringLiteral("direct-port"), directPort),
    exportPath(QStringLiteral("redirect-port"), redirectPort),
    exportPath(QStringLiteral("enable-mixed-port"), enableMixedPort),
    exportPath(QStringLiteral("enable-tproxy-port"), enableTproxyPort),
    exportPath(QStringLiteral("enable-direct-port"), enableDirectPort),
    exportPath(QStringLiteral("enable-redirect-port"), enableRedirectPort),
    exportPath(QStringLiteral("tun-implementation"), tunImplementation),
    exportPath(QStringLiteral("mtu"), mtu),
    exportPath(QStringLiteral("strict-route"), strictRoute),
    exportPath(QStringLiteral("connection-test-url"), connectionTestUrl),
    exportPath(QStringLiteral("url-test-interval"), urlTestInterval),
    exportPath(QStringLiteral("clash-api-port"), clashApiPort),
    exportPath(QStringLiteral("allow-connection-from-lan"), allowConnectionFromLan),
    exportPath(QStringLiteral("lan-sharing-password"), lanSharingPassword),
    exportPath(QStringLiteral("tls-tricks.enable-fragment"), enableTlsFragment),
    exportPath(QStringLiteral("tls-tricks.fragment-packets"), fragmentPackets),
    exportPath(QStringLiteral("tls-tricks.fragment-size"), tlsFragmentSize),
    exportPath(QStringLiteral("tls-tricks.fragment-sleep"), tlsFragmentSleep),
    exportPath(QStringLiteral("tls-tricks.mixed-sni-case"), enableTlsMixedSniCase),
    exportPath(QStringLiteral("tls-tricks.enable-padding"), enableTlsPadding),
    exportPath(QStringLiteral("tls-tricks.padding-size"), tlsPaddingSize),
    exportPath(QStringLiteral("extra-security.warp.license-key"), extraSecurityWarpLicenseKey),
    exportPath(QStringLiteral("extra-security.psiphon.region"), extraSecurityPsiphonRegion),
    exportPath(QStringLiteral("extra-security.psiphon.conduit-pairing-id"), extraSecurityPsiphonConduitPairingId),
    exportPath(QStringLiteral("extra-security.profile.id"), extraSecurityProfileId),
    exportPath(QStringLiteral("unblocker.warp.license-key"), unblockerWarpLicenseKey),
    exportPath(QStringLiteral("unblocker.warp.clean-ip"), unblockerWarpCleanIp),
    exportPath(QStringLiteral("unblocker.warp.clean-port"), unblockerWarpPort),
    exportPath(QStringLiteral("unblocker.warp.noise"), unblockerWarpNoise),
    exportPath(QStringLiteral("unblocker.warp.noise-size"), unblockerWarpNoiseSize),
    exportPath(QStringLiteral("unblocker.warp.noise-mode"), unblockerWarpNoiseMode),
    exportPath(QStringLiteral("unblocker.warp.noise-delay"), unblockerWarpNoiseDelay),
    exportPath(QStringLiteral("unblocker.psiphon.region"), unblockerPsiphonRegion),
    exportPath(QStringLiteral("unblocker.psiphon.conduit-pairing-id"), unblockerPsiphonConduitPairingId),
    exportPath(QStringLiteral("unblocker.profile.id"), unblockerProfileId),
};

// These are export paths, not storage keys, and must match the texts in `preferences` letter for
// letter. The LAN password shows the difference: it is stored as lan_sharing_password but listed
// here as lan-sharing-password. A misspelt entry still compiles and simply matches no path.
const std::vector<QString> ConfigOptions::privatePreferencesKeys{
    QStringLiteral("extra-security.warp.license-key"),
    QStringLiteral("unblocker.warp.license-key"),
    QStringLiteral("lan-sharing-password"),
};

// The callback ignores its Ref, so the value depends on no other provider and is false whatever
// the settings hold.
const state::Provider<bool> ConfigOptions::hasExperimentalFeatures(QString(), state::Lifetime::autoDispose,
                                                                   [](state::Ref&) { return false; });

}  // namespace zarvo::singbox
