// The shipped simplified Chinese texts, read through the engine.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::textOf;

// Checks the simplified Chinese tree by full key, through typed accessors and maps, with arguments
// and links, and by count. The tests that compare wording each load a tree through
// simplifiedChinese() and assert it before use. Several keys share one Chinese text, so the table
// lists them side by side to show that each key is still found on its own.
std::shared_ptr<const Translations> simplifiedChinese() { return test::loadShipped(AppLocale::zhCn); }

TEST(SimplifiedChineseTextsTest, GivesEveryKeyAndLoadsWithoutComplaint) {
    test::expectCompleteAndClean(AppLocale::zhCn);
}

TEST(SimplifiedChineseTextsTest, Texts) {
    const auto zh = simplifiedChinese();
    ASSERT_TRUE(zh);
    // "protocol." with its dot is the map entry whose own key is empty and has a text; "protocol"
    // without it is the map itself and has none. "pages.settings" is likewise a branch of the
    // tree, not a text.
    test::expectTexts(*zh, {
        {u"pages.settings.routing.routeRule.rule.protocol.", u"全部"},
        {u"pages.settings.routing.routeRule.rule.protocol", u"<none>"},
        {u"pages.settings", u"<none>"},
        {u"components.stats.speed", u"速度"},
        {u"dialogs.newVersion.msg", u"Zarvo 的新版本已发布。您想现在更新吗？"},
        {u"pages.settings.chain.psiphon.regions.auto", u"自动"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"域名后缀"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"有效的 \"端口\" 或 \"端口范围\"，例如\n80 或 1:65000"},
        // Distinct keys with one text stay distinct entries.
        {u"pages.proxies.title", u"代理"},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy", u"代理"},
        {u"pages.settings.routing.routeRule.rule.outbound.proxy", u"代理"},
        {u"common.quit", u"退出"},
        {u"common.exit", u"退出"},
        {u"common.hide", u"隐藏"},
        {u"common.hidden", u"隐藏"},
    });
    // The long accessor path is walked once and kept, since the next checks read the same map.
    const auto& rule = zh->pages().settings().routing().routeRule().rule();
    EXPECT_EQ(rule.network(), rule.network());
    // QStringList compares element by element, so this pins the order of the entries as well as
    // their names.
    EXPECT_EQ(rule.network().keys(), (QStringList{"all", "tcp", "udp"}));
    // The typed accessor and the lookup by key have to give the same text for one key.
    EXPECT_EQ(zh->dialogs().newVersion().msg(), textOf(*zh, u"dialogs.newVersion.msg"));
    test::expectAddressExamples(*zh, QString::fromUtf16(u" 或 "));
}

TEST(SimplifiedChineseTextsTest, ParametersAndLinks) {
    const auto zh = simplifiedChinese();
    ASSERT_TRUE(zh);
    // The colon is the full-width one, and no blank stands on either side of the number.
    EXPECT_EQ(zh->pages().proxies().delay().result(250), QString::fromUtf16(u"延迟：250毫秒"));
    EXPECT_EQ(zh->pages().profiles().nonActiveProfileName(QStringLiteral("home")),
              QString::fromUtf16(u"选择 \"home\" 作为当前配置文件"));
    // The used amount comes first and the total second; swapped arguments would read "10 GB / 1
    // GB".
    EXPECT_EQ(zh->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"),
                                                                                  QStringLiteral("10 GB")),
              QString::fromUtf16(u"已使用 1 GB / 10 GB 流量"));

    // The blank before the link belongs to the fixed piece, so the linked text starts with its
    // first character.
    EXPECT_EQ(zh->intro().termsAndPolicyCaution(linkTo("t")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"继续即表示您同意 "), {}},
                               {QString::fromUtf16(u"条款与条件"), QStringLiteral("t")}}));
    // The two adjacent literals are joined by the compiler into one string, so they make a single
    // span. The closing "。" after the last link is a span of its own, which brings the count to
    // five.
    EXPECT_EQ(zh->dialogs().warpLicense().description(linkTo("tos"), linkTo("privacy")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"Cloudflare WARP 是一个免费的 WireGuard VPN 提供商。启用此选项即表示您同意 "
                                                   u"Cloudflare WARP 的 "), {}},
                               {QString::fromUtf16(u"服务条款"), QStringLiteral("tos")},
                               {QString::fromUtf16(u" 和 "), {}},
                               {QString::fromUtf16(u"隐私政策"), QStringLiteral("privacy")},
                               {QString::fromUtf16(u"。"), {}}}));
    test::expectCreditLine(*zh);
}

TEST(SimplifiedChineseTextsTest, PluralsTakeTheFallbackRuleWithItsNotice) {
    const auto zh = simplifiedChinese();
    ASSERT_TRUE(zh);
    // Hours and days read the same in One and Other, so the form column is what tells 1 from 2.
    // The row for -3 shows that a negative count takes Other and keeps its sign in the text; it is
    // not treated as zero.
    test::expectPlurals(*zh, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 小时", u"1 天"},
        {2, PluralForm::Other, u"2 小时", u"2 天"},
        {5, PluralForm::Other, u"5 小时", u"5 天"},
        {11, PluralForm::Other, u"11 小时", u"11 天"},
        {21, PluralForm::Other, u"21 小时", u"21 天"},
        {25, PluralForm::Other, u"25 小时", u"25 天"},
        {100, PluralForm::Other, u"100 小时", u"100 天"},
        {-3, PluralForm::Other, u"-3 小时", u"-3 天"},
    });
}

TEST(SimplifiedChineseTextsTest, KeysReadingAsEnglish) {
    const auto t = simplifiedChinese();
    ASSERT_TRUE(t);
    const QString options = QStringLiteral("pages.settings.routing.generalOptions.");
    // The app title counts as English here because the Chinese texts write it in Latin letters, as
    // in the newVersion message above. The three balancer strategies are listed one by one, so
    // translating any of them means removing its line.
    const QStringList own = {
        "common.appTitle", "common.url", "common.fragment", "common.psiphon",
        options + "balancerStrategy.roundRobin", options + "balancerStrategy.consistentHash",
        options + "balancerStrategy.stickySession",
    };
    // Adding two QStringLists appends the second to the first, so the expected keys are the shared
    // ones followed by this language's own.
    test::expectSameKeys(test::keysReadingAsEnglish(*t), test::keysEnglishInEveryLanguage() + own);
}

}  // namespace
}  // namespace zarvo
