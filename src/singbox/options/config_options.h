#pragma once

#include "core/model/optional_range.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_notifier.h"
#include "singbox/model/option_enums.h"
#include "singbox/options/exported_preference.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace zarvo::singbox {

// Every option of the core that the user can set, each a kept-alive typed preference, with the
// paths by which the options' export, import and reset reach them. The options that the foundation
// reads itself (region, direct DNS address, TLS fragment switch, mixed port, xray switch and the
// two chain profile ids) are declared there and reached here as well, so each key has one entry.
struct ConfigOptions : zarvo::ConfigOptions {
    // General, DNS and core behaviour.
    static const PreferenceProvider<ServiceMode, QString> serviceMode;
    static const PreferenceProvider<BalancerStrategy, QString> balancerStrategy;
    static const PreferenceProvider<LogLevel, QString> logLevel;
    static const PreferenceProvider<bool> resolveDestination;
    static const PreferenceProvider<IPv6Mode, QString> ipv6Mode;
    static const PreferenceProvider<QString> remoteDnsAddress;
    static const PreferenceProvider<DomainStrategy, QString> remoteDnsDomainStrategy;
    static const PreferenceProvider<DomainStrategy, QString> directDnsDomainStrategy;
    static const PreferenceProvider<QString> connectionTestUrl;
    static const PreferenceProvider<std::chrono::seconds, qint64> urlTestInterval;
    static const PreferenceProvider<bool> enableClashApi;
    static const PreferenceProvider<int> clashApiPort;
    static const PreferenceProvider<bool> enableFakeDns;
    static const PreferenceProvider<bool> independentDnsCache;
    static const PreferenceProvider<bool> buttonShowStatusIcons;

    // Inbound and LAN sharing.
    static const PreferenceProvider<int> tproxyPort;
    static const PreferenceProvider<int> redirectPort;
    static const PreferenceProvider<int> directPort;
    static const PreferenceProvider<bool> enableMixedPort;
    static const PreferenceProvider<bool> enableTproxyPort;
    static const PreferenceProvider<bool> enableRedirectPort;
    static const PreferenceProvider<bool> enableDirectPort;
    static const PreferenceProvider<TunImplementation, QString> tunImplementation;
    static const PreferenceProvider<int> mtu;
    static const PreferenceProvider<bool> strictRoute;
    static const PreferenceProvider<bool> allowConnectionFromLan;
    static const PreferenceProvider<QString> lanSharingPassword;

    // TLS tricks.
    static const PreferenceProvider<QString> fragmentPackets;
    static const PreferenceProvider<OptionalRange, QString> tlsFragmentSize;
    static const PreferenceProvider<OptionalRange, QString> tlsFragmentSleep;
    static const PreferenceProvider<bool> enableTlsMixedSniCase;
    static const PreferenceProvider<bool> enableTlsPadding;
    static const PreferenceProvider<OptionalRange, QString> tlsPaddingSize;

    // Chained layers.
    static const PreferenceProvider<ChainStatus, QString> chainStatus;
    static const PreferenceProvider<ChainMode, QString> extraSecurityMode;
    static const PreferenceProvider<QString> extraSecurityWarpLicenseKey;
    static const PreferenceProvider<PsiphonRegion, QString> extraSecurityPsiphonRegion;
    static const PreferenceProvider<QString> extraSecurityPsiphonConduitPairingId;
    static const PreferenceProvider<ChainMode, QString> unblockerMode;
    static const PreferenceProvider<QString> unblockerWarpLicenseKey;
    static const PreferenceProvider<QString> unblockerWarpCleanIp;
    // Defaults to 0, which the port check refuses: only a reset brings 0 (no clean port) back.
    static const PreferenceProvider<int> unblockerWarpPort;
    static const PreferenceProvider<OptionalRange, QString> unblockerWarpNoise;
    static const PreferenceProvider<QString> unblockerWarpNoiseMode;
    static const PreferenceProvider<OptionalRange, QString> unblockerWarpNoiseSize;
    static const PreferenceProvider<OptionalRange, QString> unblockerWarpNoiseDelay;
    static const PreferenceProvider<PsiphonRegion, QString> unblockerPsiphonRegion;
    static const PreferenceProvider<QString> unblockerPsiphonConduitPairingId;

    // The 48 exportable preferences by their dotted path in the option document, in export order.
    // "service-mode" and "tls-tricks.fragment-packets" name no key of the document.
    static const std::vector<ExportPath> preferences;
    // The paths that the anonymous export leaves out.
    static const std::vector<QString> privatePreferencesKeys;
    // Whether any option is experimental: never, in this build.
    static const state::Provider<bool> hasExperimentalFeatures;
};

// The suggested values of the remote resolver and of the connection-test address.
std::vector<QString> remoteDnsSuggestions();
std::vector<QString> connectionTestUrlSuggestions();

}  // namespace zarvo::singbox
