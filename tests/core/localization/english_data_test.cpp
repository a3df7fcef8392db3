// The English data against the tree it must form: keys, kinds, sections, maps and the exact texts
// whose details are easy to lose (spaces at the ends, colons, line breaks, non-ASCII characters).

#include "core/localization/text_data_format.h"
#include "core/localization/text_schema.h"
#include "core/localization/text_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace zarvo {
namespace {

QByteArray embeddedEnglish() {
    QFile file(QStringLiteral(":/i18n/en.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(EnglishDataTest, KeysKindsAndSectionsFormTheTree) {
    const TextSchema& schema = TextSchema::tree();
    ASSERT_EQ(schema.size(), 504);
    EXPECT_EQ(kTextSectionCount, 112);

    std::map<TextKind, int> byKind;
    std::map<QString, int> byRoot;
    int settings = 0;
    for (int id = 0; id < schema.size(); ++id) {
        ++byKind[schema.kind(id)];
        ++byRoot[schema.key(id).section(QLatin1Char('.'), 0, 0)];
        if (schema.key(id).startsWith(QStringLiteral("pages.settings."))) ++settings;
    }
    EXPECT_EQ(byKind[TextKind::Plain], 440);
    EXPECT_EQ(byKind[TextKind::MapEntry], 30);
    EXPECT_EQ(byKind[TextKind::Parameterised], 17);
    EXPECT_EQ(byKind[TextKind::Linked], 9);
    EXPECT_EQ(byKind[TextKind::Rich], 4);
    EXPECT_EQ(byKind[TextKind::Plural], 4);
    const std::map<QString, int> roots = {
        {QStringLiteral("common"), 70},     {QStringLiteral("intro"), 3},
        {QStringLiteral("pages"), 314},     {QStringLiteral("components"), 22},
        {QStringLiteral("dialogs"), 57},    {QStringLiteral("connection"), 8},
        {QStringLiteral("errors"), 30},
    };
    EXPECT_EQ(byRoot, roots);
    EXPECT_EQ(settings, 254);

    // Declaration order: the first and last keys, and a nested section's keys in place.
    EXPECT_EQ(schema.key(0), QStringLiteral("common.appTitle"));
    EXPECT_EQ(schema.key(schema.size() - 1), QStringLiteral("errors.storage.unusable"));
    EXPECT_LT(*schema.find(u"common.file"), *schema.find(u"common.interval.day"));
    EXPECT_LT(*schema.find(u"common.msg.autoSave.success"), *schema.find(u"intro.banner"));

    const auto doc = textdata::readDocument(embeddedEnglish().toStdString());
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->problems.empty());
    ASSERT_EQ(doc->sections.size(), 113u);  // the root and 112 sections
    std::vector<std::string> rootSections;
    for (const auto& m : doc->sections[0].members) rootSections.push_back(m.name);
    EXPECT_EQ(rootSections, (std::vector<std::string>{"common", "intro", "pages", "components", "dialogs",
                                                      "connection", "errors"}));
}

TEST(EnglishDataTest, KindsAndParametersOfTheOperations) {
    const TextSchema& schema = TextSchema::tree();
    struct Row {
        const char16_t* key;
        TextKind kind;
        QStringList params;
    };
    const Row rows[] = {
        {u"common.interval.day", TextKind::Plural, {QStringLiteral("n")}},
        {u"common.interval.hour", TextKind::Plural, {QStringLiteral("n")}},
        {u"intro.termsAndPolicyCaution", TextKind::Rich, {QStringLiteral("tap")}},
        {u"intro.info", TextKind::Rich, {QStringLiteral("tap_source"), QStringLiteral("tap_license")}},
        {u"dialogs.warpLicense.description", TextKind::Rich, {QStringLiteral("tos"), QStringLiteral("privacy")}},
        {u"dialogs.psiphonLicense.description", TextKind::Rich, {QStringLiteral("tos"), QStringLiteral("privacy")}},
        {u"pages.proxies.delay.result", TextKind::Parameterised, {QStringLiteral("delay")}},
        {u"components.subscriptionInfo.remainingTrafficSemanticLabel", TextKind::Parameterised,
         {QStringLiteral("consumed"), QStringLiteral("total")}},
        {u"dialogs.confirmation.routeRule.delete.msg", TextKind::Parameterised, {QStringLiteral("rulename")}},
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.message", TextKind::Parameterised,
         {QStringLiteral("host")}},
        {u"dialogs.newVersion.msg", TextKind::Linked, {}},
        {u"pages.settings.chain.psiphon.regions.auto", TextKind::Linked, {}},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", TextKind::Linked, {}},
        {u"pages.settings.routing.routeRule.rule.protocol.", TextKind::MapEntry, {}},
        {u"common.kContinue", TextKind::Plain, {}},
        {u"pages.settings.chain.psiphon.regions.kIn", TextKind::Plain, {}},
    };
    for (const Row& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        SCOPED_TRACE(key.toStdString());
        const auto id = schema.find(key);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(schema.kind(*id), row.kind);
        EXPECT_EQ(schema.parameterNames(*id), row.params);
    }
}

TEST(EnglishDataTest, MapsKeepTheirEntriesInOrder) {
    const auto tree = loadTranslations(AppLocale::en);
    ASSERT_TRUE(tree.has_value());
    const auto& rule = (*tree)->pages().settings().routing().routeRule().rule();
    EXPECT_EQ(rule.tileTitle().keys(),
              QStringList({"name", "outbound", "rule_set", "package_name", "process_name", "process_path",
                           "network", "port_range", "source_port_range", "protocol", "ip_cidr",
                           "source_ip_cidr", "domain", "domain_suffixe", "domain_keyword", "domain_regex"}));
    EXPECT_EQ(rule.outbound().keys(), QStringList({"proxy", "direct", "direct_with_fragment", "block"}));
    EXPECT_EQ(rule.network(), TextMap({{"all", "All"}, {"tcp", "TCP"}, {"udp", "UDP"}}));
    EXPECT_EQ(rule.protocol(), TextMap({{"", "All"},
                                        {"tls", "TLS"},
                                        {"http", "HTTP"},
                                        {"quic", "QUIC"},
                                        {"stun", "STUN"},
                                        {"dns", "DNS"},
                                        {"bittorrent", "BitTorrent"}}));
    EXPECT_EQ(rule.tileTitle().value(u"domain_suffixe"), QStringLiteral("Domain suffix"));
    EXPECT_EQ(rule.tileTitle().value(u"domain_suffix"), std::nullopt);
    EXPECT_EQ(rule.outbound().value(u"direct_with_fragment"), QStringLiteral("Direct with fragment"));
}

TEST(EnglishDataTest, TextsKeepEveryCharacter) {
    const auto tree = loadTranslations(AppLocale::en);
    ASSERT_TRUE(tree.has_value());
    const Translations& t = **tree;
    test::expectTexts(t, {
        {u"common.appTitle", u"Zarvo"},
        {u"common.kContinue", u"Continue"},
        {u"dialogs.newVersion.currentVersion", u"Current version: "},
        {u"dialogs.newVersion.newVersion", u"New version: "},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"You are about to visit :"},
        {u"dialogs.proxyInfo.isGroup", u"Is group"},
        {u"dialogs.proxyInfo.isSecure", u"Is secure:"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        {u"pages.settings.routing.routeRule.empty",
         u"No rules added yet\n\nTap the + button to create a new rule or choose from predefined rules"},
        {u"pages.settings.routing.routeRule.rule.validProcessPathEx",
         u"C:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"},
        {u"pages.settings.routing.routeRule.rule.validPortRangeEx", u"80 or 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffixEx", u".com or .ir"},
        {u"pages.settings.routing.generalOptions.regions.tr", u"Türkiye (tr)"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"India (in)"},
        {u"pages.settings.general.useXrayCoreWhenPossibleMsg",
         u"Use xray-core during parsing sub links. You need to reimport the sub link to enable this option."},
        {u"dialogs.noActiveProfile.msg",
         u"Let's get started by adding a connection profile that includes your VPN connection details.\n\n"
         u"Don\u2019t have a VPN server yet? No worries\u2014just follow the tutorial below to set one up "
         u"quickly and for free."},
        {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
         u"By sharing selected apps, you help complete the \"auto selection\" list"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Domain suffix"},
        {u"errors.psiphon.missingLicenseMsg",
         u"The selected profile uses the Psiphon feature; to use this feature, the Psiphon license must be "
         u"agreed to"},
    });
    EXPECT_EQ(t.intro().info(linkTo("a"), linkTo("b")).toPlainText(),
              QString::fromUtf16(u"Made with \u2764\ufe0f by Tavrik - Open Source (License)"));
}

TEST(EnglishDataTest, EveryKeyIsReachableByItsDottedKey) {
    const auto tree = loadTranslations(AppLocale::en);
    ASSERT_TRUE(tree.has_value());
    const TextSchema& schema = TextSchema::tree();
    for (int id = 0; id < schema.size(); ++id) {
        SCOPED_TRACE(schema.key(id).toStdString());
        const auto value = (**tree)[schema.key(id)];
        ASSERT_TRUE(value.has_value());
        const bool operation = schema.kind(id) == TextKind::Parameterised || schema.kind(id) == TextKind::Plural ||
                               schema.kind(id) == TextKind::Rich;
        EXPECT_EQ(std::holds_alternative<TextFunction>(*value), operation);
        if (!operation) {
            EXPECT_EQ(std::get<QString>(*value), (*tree)->text(id));
        }
    }
}

}  // namespace
}  // namespace zarvo
