/*
 * Assembles the option document for the core from the separate option preferences and the user's
 * route rules. `buildDocument` is the provider's builder: it reads each source through
 * `ref.watch`, which ties the provider to that source, so a change to one of them makes the whole
 * document anew instead of patching it. Nothing is written back to the preferences. A few fields
 * aren't plain copies: some are fixed here, and others are derived from the service mode or
 * converted from their stored form.
 */
#include "features/settings/data/config_options.h"

#include "features/route_rules/notifier/rules_notifier.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

#include <utility>

namespace zarvo::settings {

namespace {

// The document as the preferences are now; every preference read is watched.
SingboxConfigOption buildDocument(state::Ref& ref) {
    using O = ConfigOptions;
    // Reading through this helper is what registers the dependency. A preference fetched with a
    // plain read would still fill its field, but a later change to it would leave the kept-alive
    // document stale.
    const auto watch = [&ref](const auto& preference) { return ref.watch(preference); };
    // One mode feeds two switches below: `tun` gives `enableTun` true and `setSystemProxy` false,
    // `systemProxy` gives the reverse, and another mode leaves both false. They are never both
    // true.
    const ServiceMode serviceMode = watch(O::serviceMode);
    // The user's routing rules in the store's order, disabled ones included.
    auto routeRule = route_rule_codec::toProto3Json(ref.watch(rulesNotifierProvider).rules);
    // Designated initializers must follow the declaration order of `SingboxConfigOption`, so a new
    // field goes in at its declared place; one left out here would silently keep its default.
    // Values are copied even when their switch is off: with `enableMixedPort` false, `mixedPort`
    // still carries its number beside it. `executeConfigAsIs` and `tunInterfaceName` don't come
    // from preferences, so no user setting changes them.
    return SingboxConfigOption{
        .region = EnumInfo<Region>::name(watch(O::region)),
        .balancerStrategy = watch(O::balancerStrategy),
        .useXrayCoreWhenPossible = watch(O::useXrayCoreWhenPossible),
        .executeConfigAsIs = false,
        .logLevel = watch(O::logLevel),
        .resolveDestination = watch(O::resolveDestination),
        .ipv6Mode = watch(O::ipv6Mode),
        .remoteDnsAddress = watch(O::remoteDnsAddress),
        .remoteDnsDomainStrategy = watch(O::remoteDnsDomainStrategy),
        .directDnsAddress = watch(O::directDnsAddress),
        .directDnsDomainStrategy = watch(O::directDnsDomainStrategy),
        .mixedPort = watch(O::mixedPort),
        .tproxyPort = watch(O::tproxyPort),
        .directPort = watch(O::directPort),
        .redirectPort = watch(O::redirectPort),
        .enableMixedPort = watch(O::enableMixedPort),
        .enableTproxyPort = watch(O::enableTproxyPort),
        .enableDirectPort = watch(O::enableDirectPort),
        .enableRedirectPort = watch(O::enableRedirectPort),
        .tunImplementation = watch(O::tunImplementation),
        .mtu = watch(O::mtu),
        .strictRoute = watch(O::strictRoute),
        .tunInterfaceName = kCoreTunInterface,
        .connectionTestUrl = watch(O::connectionTestUrl),
        .urlTestInterval = watch(O::urlTestInterval),
        .enableClashApi = watch(O::enableClashApi),
        .clashApiPort = watch(O::clashApiPort),
        .enableTun = serviceMode == ServiceMode::tun,
        .setSystemProxy = serviceMode == ServiceMode::systemProxy,
        .allowConnectionFromLan = watch(O::allowConnectionFromLan),
        .lanSharingPassword = watch(O::lanSharingPassword),
        .enableFakeDns = watch(O::enableFakeDns),
        .independentDnsCache = watch(O::independentDnsCache),
        .routeRule = ReadOnlyJsonMap(std::move(routeRule)),
        .tlsTricks = {.enableFragment = watch(O::enableTlsFragment),
                      .fragmentSize = watch(O::tlsFragmentSize),
                      .fragmentSleep = watch(O::tlsFragmentSleep),
                      .mixedSniCase = watch(O::enableTlsMixedSniCase),
                      .enablePadding = watch(O::enableTlsPadding),
                      .paddingSize = watch(O::tlsPaddingSize)},
        .chainStatus = watch(O::chainStatus),
        .extraSecurity = {.mode = watch(O::extraSecurityMode),
                          .warp = {.licenseKey = watch(O::extraSecurityWarpLicenseKey)},
                          .psiphon = {.region = watch(O::extraSecurityPsiphonRegion),
                                      .conduitPairingId = watch(O::extraSecurityPsiphonConduitPairingId)},
                          .profile = {.id = watch(O::extraSecurityProfileId)}},
        .unblocker = {.mode = watch(O::unblockerMode),
                      .warp = {.licenseKey = watch(O::unblockerWarpLicenseKey),
                               .cleanIp = watch(O::unblockerWarpCleanIp),
                               .cleanPort = watch(O::unblockerWarpPort),
                               .noise = watch(O::unblockerWarpNoise),
                               .noiseSize = watch(O::unblockerWarpNoiseSize),
                               .noiseDelay = watch(O::unblockerWarpNoiseDelay),
                               .noiseMode = watch(O::unblockerWarpNoiseMode)},
                      .psiphon = {.region = watch(O::unblockerPsiphonRegion),
                                  .conduitPairingId = watch(O::unblockerPsiphonConduitPairingId)},
                      .profile = {.id = watch(O::unblockerProfileId)}},
    };
}

}  // namespace

// The provider is handed the function, not a finished document, since building needs a `Ref` to
// watch through. Kept alive, the document is shared between its readers rather than built for
// each.
const state::Provider<SingboxConfigOption> ConfigOptions::singboxConfigOptions(QString(), state::Lifetime::keepAlive,
                                                                               buildDocument);

}  // namespace zarvo::settings
