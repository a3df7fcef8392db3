// The option enumerations: names, keys, document texts and labels.

#include "core/localization/translations_loader.h"
#include "singbox/model/option_enums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zarvo {
namespace {

// Every value of every keyed enumeration as "Type.name=key".
template <KeyedOptionEnum E>
void collectKeys(std::vector<std::string>& out) {
    // Appends in the order of EnumInfo values. For example, ServiceMode::tun gives
    // "ServiceMode.tun=vpn": type name, value name, then the key.
    for (E value : EnumInfo<E>::values)
        out.push_back(std::string(OptionEnumTable<E>::typeName) + "." + std::string(optionName(value)) + "=" +
                      std::string(optionKey(value)));
}

// All types write into one vector that is compared as a whole, so these calls must stay in the
// order of the expected list. PsiphonRegion is keyed too, but its keys are checked by their form
// in a test of their own.
TEST(OptionEnumsTest, KeysOfEveryKeyedEnumerationInIndexOrder) {
    std::vector<std::string> keys;
    collectKeys<ServiceMode>(keys);
    collectKeys<BalancerStrategy>(keys);
    collectKeys<IPv6Mode>(keys);
    collectKeys<DomainStrategy>(keys);
    collectKeys<ChainStatus>(keys);
    collectKeys<ChainMode>(keys);
    const std::vector<std::string> expected{
        "ServiceMode.proxy=proxy", "ServiceMode.systemProxy=system-proxy", "ServiceMode.tun=vpn",
        "BalancerStrategy.roundRobin=round-robin", "BalancerStrategy.consistentHash=consistent-hashing",
        "BalancerStrategy.stickySession=sticky-sessions",
        "IPv6Mode.disable=ipv4_only", "IPv6Mode.enable=prefer_ipv4", "IPv6Mode.prefer=prefer_ipv6",
        "IPv6Mode.only=ipv6_only",
        "DomainStrategy.auto=", "DomainStrategy.preferIpv6=prefer_ipv6", "DomainStrategy.preferIpv4=prefer_ipv4",
        "DomainStrategy.ipv4Only=ipv4_only", "DomainStrategy.ipv6Only=ipv6_only",
        "ChainStatus.off=off", "ChainStatus.extraSecurity=extra_security", "ChainStatus.unblocker=unblocker",
        "ChainMode.psiphon=psiphon", "ChainMode.warp=warp", "ChainMode.profile=profile",
    };
    EXPECT_EQ(keys, expected);
}

TEST(OptionEnumsTest, OnlyAFewKeysEqualTheirValueNames) {
    std::set<std::string> same;
    // The unnamed parameter only lets the compiler deduce E, so the value passed in, such as
    // ServiceMode{}, has no influence on the result.
    const auto collect = [&]<KeyedOptionEnum E>(E) {
        for (E value : EnumInfo<E>::values)
            if (optionKey(value) == optionName(value)) same.insert(enumText(value).toStdString());
    };
    collect(ServiceMode{});
    collect(BalancerStrategy{});
    collect(IPv6Mode{});
    collect(DomainStrategy{});
    collect(ChainStatus{});
    collect(ChainMode{});
    collect(PsiphonRegion{});
    // Names and keys are different things, and code that mixes them up would still work for these
    // six values. PsiphonRegion adds none, as its keys are in upper case.
    EXPECT_EQ(same, (std::set<std::string>{"ServiceMode.proxy", "ChainStatus.off", "ChainStatus.unblocker",
                                           "ChainMode.psiphon", "ChainMode.warp", "ChainMode.profile"}));
}

// The two lookups do not overlap: a value's name is refused as a key, and its key is refused as a
// name, unless both texts are equal.
TEST(OptionEnumsTest, KeysMapBackToTheFirstValueWithThatKeyAndNamesDoNot) {
    EXPECT_EQ(optionFromKey<ServiceMode>("vpn"), ServiceMode::tun);
    EXPECT_EQ(optionFromKey<ServiceMode>("system-proxy"), ServiceMode::systemProxy);
    // "tun" is the value's name while its key is "vpn", so the key lookup finds nothing.
    EXPECT_EQ(optionFromKey<ServiceMode>("tun"), std::nullopt);
    EXPECT_EQ(optionFromKey<ServiceMode>("systemProxy"), std::nullopt);
    EXPECT_EQ(optionFromKey<DomainStrategy>(""), DomainStrategy::auto_);
    EXPECT_EQ(optionFromKey<DomainStrategy>("auto"), std::nullopt);
    // The type argument picks the table. DomainStrategy has the key "prefer_ipv6" as well, but
    // there it means preferIpv6.
    EXPECT_EQ(optionFromKey<IPv6Mode>("prefer_ipv6"), IPv6Mode::prefer);
    EXPECT_EQ(optionFromKey<PsiphonRegion>("AT"), PsiphonRegion::austria);
    // Keys are compared with their case, so "at" is not Austria.
    EXPECT_EQ(optionFromKey<PsiphonRegion>("at"), std::nullopt);
    EXPECT_EQ(optionFromName<ChainStatus>("extraSecurity"), ChainStatus::extraSecurity);
    EXPECT_EQ(optionFromName<ChainStatus>("extra_security"), std::nullopt);
}

// Keyed enumerations are written by key. TunImplementation and LogLevel are written by their value
// names.
TEST(OptionEnumsTest, DocumentTextsAreKeysOrNamesWhereThereAreNoKeys) {
    // The IPv6 mode "disable" is stored as "ipv4_only", so the stored text does not resemble the
    // name.
    EXPECT_EQ(documentText(IPv6Mode::disable), "ipv4_only");
    EXPECT_EQ(documentText(ChainStatus::extraSecurity), "extra_security");
    EXPECT_EQ(documentText(TunImplementation::gvisor), "gvisor");
    EXPECT_EQ(documentText(LogLevel::warn), "warn");
    EXPECT_EQ(documentText(PsiphonRegion::auto_), "AUTO");
    EXPECT_EQ(documentText(PsiphonRegion::unitedStates), "US");
    EXPECT_EQ(fromDocumentText<TunImplementation>("GVISOR"), std::nullopt);
    // The reader accepts levels beyond logLevelChoices: that list ends at warn, yet "panic" is
    // read.
    EXPECT_EQ(fromDocumentText<LogLevel>("panic"), LogLevel::panic);
}

TEST(OptionEnumsTest, TextFormsAndOrder) {
    EXPECT_EQ(enumText(ServiceMode::tun), QStringLiteral("ServiceMode.tun"));
    // The C++ name needs its underscore because auto is a keyword. The text form leaves it out.
    EXPECT_EQ(enumText(DomainStrategy::auto_), QStringLiteral("DomainStrategy.auto"));
    // One automatic entry and 31 countries. The first and last positions are pinned below, so a
    // value added at either end has to be noted here.
    EXPECT_EQ(EnumInfo<PsiphonRegion>::values.size(), 32u);
    EXPECT_EQ(EnumInfo<PsiphonRegion>::values.front(), PsiphonRegion::auto_);
    EXPECT_EQ(EnumInfo<PsiphonRegion>::values.back(), PsiphonRegion::unitedStates);
    EXPECT_EQ(enumFromName<PsiphonRegion>(QStringLiteral("czechRepublic")), PsiphonRegion::czechRepublic);
    // The choice lists are checked with their order as well as their content.
    EXPECT_EQ(std::vector(serviceModeChoices.begin(), serviceModeChoices.end()),
              (std::vector{ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun}));
    EXPECT_EQ(std::vector(logLevelChoices.begin(), logLevelChoices.end()),
              (std::vector{LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn}));
}

TEST(OptionEnumsTest, PsiphonRegionKeysAreUpperCaseCodes) {
    for (PsiphonRegion region : EnumInfo<PsiphonRegion>::values) {
        // Its key "AUTO" has four letters and is no country code, so the two-letter rule does not
        // apply.
        if (region == PsiphonRegion::auto_) continue;
        const std::string key(optionKey(region));
        EXPECT_EQ(key.size(), 2u) << key;
        for (char c : key) EXPECT_TRUE(c >= 'A' && c <= 'Z') << key;
    }
}

TEST(OptionEnumsTest, LabelsInEnglish) {
    const auto tree = loadTranslations(AppLocale::en);
    ASSERT_TRUE(tree.has_value());
    const TextLookup texts = [t = *tree](const QString& key) {
        const auto value = (*t)[key];
        return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QStringLiteral("<none>");
    };
    struct Case {
        QString actual;
        QString expected;
    };
    const Case cases[] = {
        {present(ServiceMode::proxy, texts), QStringLiteral("Proxy service only")},
        {present(ServiceMode::systemProxy, texts), QStringLiteral("Set system proxy")},
        {present(ServiceMode::tun, texts), QStringLiteral("VPN")},
        {present(BalancerStrategy::consistentHash, texts), QStringLiteral("Consistent hash")},
        {present(IPv6Mode::prefer, texts), QStringLiteral("Preferred")},
        {present(IPv6Mode::only, texts), QStringLiteral("Exclusive")},
        {present(DomainStrategy::auto_, texts), QStringLiteral("Auto")},
        {present(DomainStrategy::ipv4Only, texts), QStringLiteral("IPv4 only")},
        {present(ChainMode::warp, texts), QStringLiteral("WARP")},
        {present(ChainMode::profile, texts), QStringLiteral("Profile")},
        {present(PsiphonRegion::auto_, texts), QStringLiteral("Auto")},
        {present(PsiphonRegion::india, texts), QStringLiteral("India (in)")},
        {present(PsiphonRegion::czechRepublic, texts), QStringLiteral("Czech Republic (cz)")},
        {present(PsiphonRegion::unitedStates, texts), QStringLiteral("United States (us)")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    // Every country label ends in its code in lower case, in brackets.
    for (PsiphonRegion region : EnumInfo<PsiphonRegion>::values) {
        // The label of the automatic region is just "Auto", without a code in brackets.
        if (region == PsiphonRegion::auto_) continue;
        // The label is tied to the key: India has the key "IN", so its label must end in "(in)".
        const QString code = optionKeyText(region).toLower();
        EXPECT_TRUE(present(region, texts).endsWith(QStringLiteral("(") + code + QStringLiteral(")")))
            << present(region, texts).toStdString();
    }
}

}  // namespace
}  // namespace zarvo
