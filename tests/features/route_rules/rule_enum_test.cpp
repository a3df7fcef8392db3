// The fields of a routing rule: numbering, titles and the checks of entered values.

#include "features/route_rules/model/rule_enum.h"

#include "core/localization/translations_loader.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Throws because a function that returns a value cannot use ASSERT; the test that called it then
// fails with this message.
std::shared_ptr<const Translations> english() {
    auto tree = loadTranslations(AppLocale::en);
    if (!tree) throw std::runtime_error("no English texts");
    return *tree;
}

TEST(RuleEnumTest, FieldsFollowTheMessageAndTitlesComeFromTheTextTree) {
    const auto t = english();
    // Pins the number of fields, so adding one to the list means coming back here to check its
    // number and title as well.
    ASSERT_EQ(kRuleEnumValues.size(), 18u);
    for (const RuleEnum field : kRuleEnumValues) {
        // The enum's number is looked up in the protobuf message itself, so a field renumbered on
        // one side alone finds nothing or, for domainSuffix below, the wrong name.
        const auto* descriptor = config::Rule::descriptor()->FindFieldByNumber(ruleFieldNumber(field));
        ASSERT_NE(descriptor, nullptr) << ruleEnumText(field).toStdString();
        // Every field has a title; the text tree must carry each one.
        EXPECT_FALSE(presentRuleField(field, *t).isEmpty());
    }
    EXPECT_EQ(config::Rule::descriptor()->FindFieldByNumber(ruleFieldNumber(RuleEnum::domainSuffix))->name(), "domain_suffix");
    // The title key is not the message's field name: domain_suffix there, domain_suffixe in the
    // text tree. Keys therefore cannot be derived from the descriptor.
    EXPECT_EQ(ruleTitleKey(RuleEnum::domainSuffix), QStringLiteral("domain_suffixe"));
    EXPECT_EQ(presentRuleField(RuleEnum::domainSuffix, *t), QStringLiteral("Domain suffix"));
    // This field and "enabled" are shown under their enumerator's own name, unlike the worded
    // titles around them.
    EXPECT_EQ(presentRuleField(RuleEnum::listOrder, *t), QStringLiteral("listOrder"));
    EXPECT_EQ(presentRuleField(RuleEnum::enabled, *t), QStringLiteral("enabled"));
    EXPECT_EQ(presentRuleField(RuleEnum::outbound, *t), QStringLiteral("Outbound if match"));
    EXPECT_EQ(ruleEnumText(RuleEnum::sourcePortRange), QStringLiteral("RuleEnum.sourcePortRange"));
    EXPECT_EQ(outboundTitle(config::direct_with_fragment, *t), QStringLiteral("Direct with fragment"));
    EXPECT_EQ(networkTitle(config::udp, *t), QStringLiteral("UDP"));
    EXPECT_EQ(protocolTitle(config::bittorrent, *t), QStringLiteral("BitTorrent"));
}

TEST(RuleEnumTest, ValidatorsAcceptAndRefuseAsTheEditorNeeds) {
    const auto t = english();
    // The value is optional because an editor field may hold nothing at all, which is not the same
    // as holding an empty text.
    struct Case {
        RuleEnum field;
        std::optional<QString> value;
        bool accepted;
    };
    // Each end of a port range must lie between 1 and 65000 without a leading zero, so 65000
    // passes while 65001, 0 and 080 do not. A suffix is one dot and one label of at least two
    // letters here: ".ir" passes, ".c" and ".co.uk" do not. Addresses are IPv4 with an optional
    // prefix of up to 32. A process name holds no path, whereas a process path must be absolute
    // and end in a file name.
    const std::vector<Case> cases{
        {RuleEnum::portRange, QStringLiteral("80"), true},
        {RuleEnum::portRange, QStringLiteral("65000"), true},
        {RuleEnum::portRange, QStringLiteral("1:65000"), true},
        {RuleEnum::sourcePortRange, QStringLiteral("443:80"), true},  // the ends are not compared
        {RuleEnum::portRange, QStringLiteral("65001"), false},
        {RuleEnum::portRange, QStringLiteral("0"), false},
        {RuleEnum::portRange, QStringLiteral("080"), false},
        {RuleEnum::sourcePortRange, QStringLiteral("65535"), false},
        {RuleEnum::portRange, std::nullopt, false},  // checked as "null"
        {RuleEnum::domainSuffix, QStringLiteral(".ir"), true},
        {RuleEnum::domainSuffix, QStringLiteral(".com"), true},
        {RuleEnum::domainSuffix, QStringLiteral(".co.uk"), false},
        {RuleEnum::domainSuffix, QStringLiteral("com"), false},
        {RuleEnum::domainSuffix, QStringLiteral(".c"), false},
        {RuleEnum::domain, QStringLiteral("example.ir"), true},
        {RuleEnum::domain, QStringLiteral("localhost"), false},
        {RuleEnum::domain, QStringLiteral("пример.рф"), false},
        {RuleEnum::ipCidr, QStringLiteral("10.0.0.1"), true},
        {RuleEnum::sourceIpCidr, QStringLiteral("10.0.0.0/24"), true},
        {RuleEnum::ipCidr, QStringLiteral("10.0.0.0/33"), false},
        {RuleEnum::ipCidr, QStringLiteral("10.0.0.256"), false},
        {RuleEnum::ipCidr, QStringLiteral("10,0,0,1"), false},
        {RuleEnum::ipCidr, QStringLiteral("::1/128"), false},
        {RuleEnum::processName, QStringLiteral("chrome"), true},
        {RuleEnum::processName, QStringLiteral("google chrome"), true},
        {RuleEnum::processName, QStringLiteral("C:\\chrome.exe"), false},
        {RuleEnum::processPath, QStringLiteral("/usr/lib/chromium/chrome"), true},
        {RuleEnum::processPath, QStringLiteral("C:\\Program Files\\Google\\chrome.exe"), true},
        {RuleEnum::processPath, QStringLiteral("/usr/lib/"), false},
        {RuleEnum::processPath, QStringLiteral("chrome"), false},
        {RuleEnum::ruleSet, QStringLiteral("https://example.com/geosite.srs"), true},
        {RuleEnum::ruleSet, QStringLiteral("geosite-private"), false},
    };
    for (const auto& c : cases) {
        const auto check = ruleFieldValidator(c.field, *t);
        // Has to stop the test, because the next line dereferences the validator.
        ASSERT_TRUE(check.has_value()) << ruleEnumText(c.field).toStdString();
        // The validator answers with the message to show, or with nothing when the value is fine;
        // hence the negation in the comparison.
        const auto message = (*check)(c.value);
        EXPECT_EQ(!message.has_value(), c.accepted) << ruleEnumText(c.field).toStdString() << " "
                                                    << c.value.value_or(QStringLiteral("<none>")).toStdString();
    }
    // The inner dereference opens the optional validator, the outer one the optional message. The
    // text holds a real line break between the sentence and its examples.
    EXPECT_EQ(*(*ruleFieldValidator(RuleEnum::portRange, *t))(QStringLiteral("0")),
              QStringLiteral("Valid \"Port\" or \"Port Range\" like\n80 or 1:65000"));
    // Having no validator is a different answer from having one that accepts: these fields carry
    // no check, and a caller must test for that before calling.
    for (const RuleEnum field : {RuleEnum::name, RuleEnum::packageName, RuleEnum::domainKeyword, RuleEnum::domainRegex,
                                 RuleEnum::protocol, RuleEnum::outbound})
        EXPECT_FALSE(ruleFieldValidator(field, *t).has_value()) << ruleEnumText(field).toStdString();
}

}  // namespace
}  // namespace zarvo
