#pragma once

#include "core/model/region.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_notifier.h"

#include <optional>

namespace zarvo {

// The core options that the user can set, each a typed preference. Only the options that the
// foundation, the core bridge and the profiles read are declared so far; the others join them here.
struct ConfigOptions {
    static const PreferenceProvider<Region, QString> region;
    // Its default depends on the region at the time of the last build (first use or reset).
    static const PreferenceProvider<QString> directDnsAddress;
    static const PreferenceProvider<bool> enableTlsFragment;
    static const PreferenceProvider<int> mixedPort;
    static const PreferenceProvider<bool> useXrayCoreWhenPossible;
    static const PreferenceProvider<std::optional<QString>> extraSecurityProfileId;
    static const PreferenceProvider<std::optional<QString>> unblockerProfileId;
};

// Public DNS resolvers behind the DNS defaults and suggestions.
namespace dns_resolvers {
inline constexpr char16_t chinaResolver[] = u"223.5.5.5";
inline constexpr char16_t firstRemoteResolver[] = u"8.8.8.8";
inline constexpr char16_t secondRemoteResolver[] = u"1.1.1.1";
inline constexpr char16_t secondRemoteResolverSibling[] = u"1.0.0.1";
inline constexpr char16_t thirdRemoteResolver[] = u"9.9.9.9";
inline constexpr char16_t resolverHostName[] = u"dns.google";
}  // namespace dns_resolvers

// The direct resolver's default for a region: the Chinese resolver's address for cn, else the
// second remote resolver's, both bare.
QString defaultDirectDnsAddress(Region region);

// A text with a character other than white space.
bool isNotBlank(const QString& text);

}  // namespace zarvo
