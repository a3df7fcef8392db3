#pragma once

// The closed enumerations of the core options. Each value has a name and, for all but
// TunImplementation and LogLevel, a key text: the form the core understands and, for some, the
// stored form of their preference. The option document writes the key (the name where there is no
// key); the settings pages label the values through `present`.

#include "core/model/enum_info.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zarvo {

// How the connection takes traffic.
enum class ServiceMode { proxy, systemProxy, tun };
// How balancing outbound groups pick an outbound.
enum class BalancerStrategy { roundRobin, consistentHash, stickySession };
// IPv6 handling; the key is the core's strategy text, not the value's name.
enum class IPv6Mode { disable, enable, prefer, only };
// The domain strategy of a DNS resolver; auto has the empty text as key. (`auto_` stands for
// auto, a reserved word.)
enum class DomainStrategy { auto_, preferIpv6, preferIpv4, ipv4Only, ipv6Only };
// The TUN stack.
enum class TunImplementation { mixed, system, gvisor };
// Which chain, if any, wraps the main profile.
enum class ChainStatus { off, extraSecurity, unblocker };
// What one chain layer uses.
enum class ChainMode { psiphon, warp, profile };
// The Psiphon exit country; keys are upper-case two-letter country codes, "AUTO" for auto.
enum class PsiphonRegion {
    auto_, austria, australia, belgium, bulgaria, canada, switzerland, czechRepublic,
    germany, denmark, estonia, spain, finland, france, unitedKingdom, croatia,
    hungary, ireland, india, italy, japan, latvia, netherlands, norway,
    poland, portugal, romania, serbia, sweden, singapore, slovakia, unitedStates,
};
// The log levels in severity order (the type of the "log-level" option).
enum class LogLevel { trace, debug, info, warn, error, fatal, panic };

// One value of an option enumeration, at the position of its index.
struct OptionEnumEntry {
    std::string_view name;
    // The key text; empty for auto of DomainStrategy and for the enumerations without keys.
    std::string_view key;
    // The dotted text key of the value's label; empty where the enumeration has no labels.
    std::string_view textKey;
};

// Specialised below for each option enumeration: `typeName`, `keyed` (whether the values carry
// key texts) and `entries` in index order.
template <class E>
struct OptionEnumTable;

template <class E>
concept OptionEnum = requires {
    { OptionEnumTable<E>::typeName } -> std::convertible_to<std::string_view>;
    { OptionEnumTable<E>::keyed } -> std::convertible_to<bool>;
    OptionEnumTable<E>::entries;
};

template <class E>
concept KeyedOptionEnum = OptionEnum<E> && OptionEnumTable<E>::keyed;

template <class E>
concept PresentableOptionEnum = OptionEnum<E> && !OptionEnumTable<E>::entries[0].textKey.empty();

template <OptionEnum E>
constexpr const OptionEnumEntry& optionEntry(E value) {
    return OptionEnumTable<E>::entries[static_cast<std::size_t>(value)];
}

// The value's name ("systemProxy").
template <OptionEnum E>
constexpr std::string_view optionName(E value) {
    return optionEntry(value).name;
}

// The value's key text ("system-proxy").
template <KeyedOptionEnum E>
constexpr std::string_view optionKey(E value) {
    return optionEntry(value).key;
}

template <KeyedOptionEnum E>
QString optionKeyText(E value) {
    return QString::fromLatin1(optionKey(value));
}

// The first value whose key equals the text exactly, or nothing.
template <KeyedOptionEnum E>
constexpr std::optional<E> optionFromKey(std::string_view key) {
    const auto& entries = OptionEnumTable<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key == key) return static_cast<E>(i);
    return std::nullopt;
}

// The value of that name, or nothing.
template <OptionEnum E>
constexpr std::optional<E> optionFromName(std::string_view name) {
    const auto& entries = OptionEnumTable<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return static_cast<E>(i);
    return std::nullopt;
}

// How the option document writes the value: its key, or its name where the values have no key.
template <OptionEnum E>
constexpr std::string_view documentText(E value) {
    if constexpr (OptionEnumTable<E>::keyed) return optionKey(value);
    else return optionName(value);
}

// The value the option document's text stands for (matched exactly, case included), or nothing.
template <OptionEnum E>
constexpr std::optional<E> fromDocumentText(std::string_view text) {
    if constexpr (OptionEnumTable<E>::keyed) return optionFromKey<E>(text);
    else return optionFromName<E>(text);
}

// The value's label in the current language.
template <PresentableOptionEnum E>
QString present(E value, const TextLookup& texts) {
    return texts(QString::fromLatin1(optionEntry(value).textKey));
}

// The service modes offered to the user, also used to map a stored key back to a value.
inline constexpr std::array serviceModeChoices{ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun};
// The log levels offered to the user.
inline constexpr std::array logLevelChoices{LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn};

// ---- Tables ---------------------------------------------------------------------------------

template <>
struct OptionEnumTable<ServiceMode> {
    static constexpr std::string_view typeName = "ServiceMode";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 3> entries{{
        {"proxy", "proxy", "pages.settings.inbound.serviceModes.proxy"},
        {"systemProxy", "system-proxy", "pages.settings.inbound.serviceModes.systemProxy"},
        {"tun", "vpn", "pages.settings.inbound.serviceModes.tun"},
    }};
};

template <>
struct OptionEnumTable<BalancerStrategy> {
    static constexpr std::string_view typeName = "BalancerStrategy";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 3> entries{{
        {"roundRobin", "round-robin", "pages.settings.routing.generalOptions.balancerStrategy.roundRobin"},
        {"consistentHash", "consistent-hashing", "pages.settings.routing.generalOptions.balancerStrategy.consistentHash"},
        {"stickySession", "sticky-sessions", "pages.settings.routing.generalOptions.balancerStrategy.stickySession"},
    }};
};

template <>
struct OptionEnumTable<IPv6Mode> {
    static constexpr std::string_view typeName = "IPv6Mode";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 4> entries{{
        {"disable", "ipv4_only", "pages.settings.routing.generalOptions.ipv6Modes.disable"},
        {"enable", "prefer_ipv4", "pages.settings.routing.generalOptions.ipv6Modes.enable"},
        {"prefer", "prefer_ipv6", "pages.settings.routing.generalOptions.ipv6Modes.prefer"},
        {"only", "ipv6_only", "pages.settings.routing.generalOptions.ipv6Modes.only"},
    }};
};

template <>
struct OptionEnumTable<DomainStrategy> {
    static constexpr std::string_view typeName = "DomainStrategy";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 5> entries{{
        {"auto", "", "pages.settings.dns.domainStrategy.auto"},
        {"preferIpv6", "prefer_ipv6", "pages.settings.dns.domainStrategy.preferIpv6"},
        {"preferIpv4", "prefer_ipv4", "pages.settings.dns.domainStrategy.preferIpv4"},
        {"ipv4Only", "ipv4_only", "pages.settings.dns.domainStrategy.ipv4Only"},
        {"ipv6Only", "ipv6_only", "pages.settings.dns.domainStrategy.ipv6Only"},
    }};
};

template <>
struct OptionEnumTable<TunImplementation> {
    static constexpr std::string_view typeName = "TunImplementation";
    static constexpr bool keyed = false;
    static constexpr std::array<OptionEnumEntry, 3> entries{{{"mixed", "", ""}, {"system", "", ""}, {"gvisor", "", ""}}};
};

template <>
struct OptionEnumTable<ChainStatus> {
    static constexpr std::string_view typeName = "ChainStatus";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 3> entries{{
        {"off", "off", ""},
        {"extraSecurity", "extra_security", ""},
        {"unblocker", "unblocker", ""},
    }};
};

template <>
struct OptionEnumTable<ChainMode> {
    static constexpr std::string_view typeName = "ChainMode";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 3> entries{{
        {"psiphon", "psiphon", "common.psiphon"},
        {"warp", "warp", "common.warp"},
        {"profile", "profile", "common.profile"},
    }};
};

template <>
struct OptionEnumTable<PsiphonRegion> {
    static constexpr std::string_view typeName = "PsiphonRegion";
    static constexpr bool keyed = true;
    static constexpr std::array<OptionEnumEntry, 32> entries{{
        {"auto", "AUTO", "pages.settings.chain.psiphon.regions.auto"},
        {"austria", "AT", "pages.settings.chain.psiphon.regions.at"},
        {"australia", "AU", "pages.settings.chain.psiphon.regions.au"},
        {"belgium", "BE", "pages.settings.chain.psiphon.regions.be"},
        {"bulgaria", "BG", "pages.settings.chain.psiphon.regions.bg"},
        {"canada", "CA", "pages.settings.chain.psiphon.regions.ca"},
        {"switzerland", "CH", "pages.settings.chain.psiphon.regions.ch"},
        {"czechRepublic", "CZ", "pages.settings.chain.psiphon.regions.cz"},
        {"germany", "DE", "pages.settings.chain.psiphon.regions.de"},
        {"denmark", "DK", "pages.settings.chain.psiphon.regions.dk"},
        {"estonia", "EE", "pages.settings.chain.psiphon.regions.ee"},
        {"spain", "ES", "pages.settings.chain.psiphon.regions.es"},
        {"finland", "FI", "pages.settings.chain.psiphon.regions.fi"},
        {"france", "FR", "pages.settings.chain.psiphon.regions.fr"},
        {"unitedKingdom", "GB", "pages.settings.chain.psiphon.regions.gb"},
        {"croatia", "HR", "pages.settings.chain.psiphon.regions.hr"},
        {"hungary", "HU", "pages.settings.chain.psiphon.regions.hu"},
        {"ireland", "IE", "pages.settings.chain.psiphon.regions.ie"},
        {"india", "IN", "pages.settings.chain.psiphon.regions.kIn"},
        {"italy", "IT", "pages.settings.chain.psiphon.regions.it"},
        {"japan", "JP", "pages.settings.chain.psiphon.regions.jp"},
        {"latvia", "LV", "pages.settings.chain.psiphon.regions.lv"},
        {"netherlands", "NL", "pages.settings.chain.psiphon.regions.nl"},
        {"norway", "NO", "pages.settings.chain.psiphon.regions.no"},
        {"poland", "PL", "pages.settings.chain.psiphon.regions.pl"},
        {"portugal", "PT", "pages.settings.chain.psiphon.regions.pt"},
        {"romania", "RO", "pages.settings.chain.psiphon.regions.ro"},
        {"serbia", "RS", "pages.settings.chain.psiphon.regions.rs"},
        {"sweden", "SE", "pages.settings.chain.psiphon.regions.se"},
        {"singapore", "SG", "pages.settings.chain.psiphon.regions.sg"},
        {"slovakia", "SK", "pages.settings.chain.psiphon.regions.sk"},
        {"unitedStates", "US", "pages.settings.chain.psiphon.regions.us"},
    }};
};

template <>
struct OptionEnumTable<LogLevel> {
    static constexpr std::string_view typeName = "LogLevel";
    static constexpr bool keyed = false;
    static constexpr std::array<OptionEnumEntry, 7> entries{{
        {"trace", "", ""}, {"debug", "", ""}, {"info", "", ""}, {"warn", "", ""},
        {"error", "", ""}, {"fatal", "", ""}, {"panic", "", ""},
    }};
};

// The option enumerations as described enumerations: their values in order, names and type names
// (text forms such as ServiceMode.tun, and preferences stored by name).
template <OptionEnum E>
struct EnumInfo<E> {
    static constexpr auto values = [] {
        std::array<E, OptionEnumTable<E>::entries.size()> all{};
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<E>(i);
        return all;
    }();
    static QString name(E value) { return QString::fromLatin1(optionName(value)); }
    static QString typeName() { return QString::fromLatin1(OptionEnumTable<E>::typeName); }
};

}  // namespace zarvo
