// The shipped traditional Chinese texts, read through the engine.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Checks the traditional Chinese tree by full key, through typed accessors, with arguments and
// links, and by count. Each test that compares wording loads its own tree through
// traditionalChinese() and asserts it first, so nothing carries over between tests. The wording
// and punctuation differ from the simplified texts in many places, so expected strings cannot be
// copied from one test to the other.
std::shared_ptr<const Translations> traditionalChinese() { return test::loadShipped(AppLocale::zhTw); }

TEST(TraditionalChineseTextsTest, GivesEveryKeyAndLoadsWithoutComplaint) {
    test::expectCompleteAndClean(AppLocale::zhTw);
}

TEST(TraditionalChineseTextsTest, Texts) {
    const auto zh = traditionalChinese();
    ASSERT_TRUE(zh);
    // Three rows ask for keys that must give nothing in different ways: the empty key, the branch
    // "pages.settings", and "Pages.settings.title" with a capital letter. The blank descriptions
    // are the opposite case, present but empty. Four keys share "設定檔", so a change to one of them
    // in the data should fail one row and leave the other three standing.
    test::expectTexts(*zh, {
        {u"pages.settings.routing.routeRule.rule.protocol.", u"全部"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"網域後綴"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        {u"dialogs.newVersion.msg", u"Zarvo 的新版本已發布。您想立即更新嗎？"},
        {u"pages.settings.chain.psiphon.regions.auto", u"自動"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"有效的「連接埠」或「連接埠範圍」，例如\n80 或 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", u"有效的「網域後綴」，例如\n.com 或 .tw"},
        {u"", u"<none>"},
        {u"pages.settings", u"<none>"},
        {u"Pages.settings.title", u"<none>"},
        // Distinct keys with one text stay distinct entries.
        {u"common.quit", u"退出"},
        {u"common.exit", u"退出"},
        {u"common.hide", u"隱藏"},
        {u"common.hidden", u"隱藏"},
        {u"common.profile", u"設定檔"},
        {u"common.configuration", u"設定檔"},
        {u"pages.profiles.title", u"設定檔"},
        {u"pages.profileDetails.title", u"設定檔"},
        {u"errors.unexpected", u"意外錯誤"},
        {u"errors.profiles.unexpected", u"意外錯誤"},
        {u"errors.profiles.invalidConfig", u"設定無效"},
        {u"errors.singbox.invalidConfig", u"設定無效"},
        // Texts that read as in English belong to the language all the same.
        {u"common.appTitle", u"Zarvo"},
        {u"common.fragment", u"Fragment"},
        {u"pages.settings.inbound.serviceModes.tun", u"VPN"},
        {u"pages.settings.tlsTricks.packets1_1", u"1-1"},
        {u"pages.settings.tlsTricks.packets1_5", u"1-5"},
    });
    // The map is asked with the entry's own key, the empty string, and gives the text that the
    // table above reads by the full key ending in a dot.
    EXPECT_EQ(zh->pages().settings().routing().routeRule().rule().protocol().value(u""), QString::fromUtf16(u"全部"));
    // Looks at the map's own key list, so the spelling without the final "e" has to be absent
    // there and not just fail as a full key.
    EXPECT_FALSE(zh->pages().settings().routing().routeRule().rule().tileTitle().keys().contains(QStringLiteral("domain_suffix")));
    test::expectAddressExamples(*zh, QString::fromUtf16(u" 或 "));
}

TEST(TraditionalChineseTextsTest, ParametersAndLinks) {
    const auto zh = traditionalChinese();
    ASSERT_TRUE(zh);
    // The same text is read twice, here through the accessor and next by key with a named
    // argument. Both have to put 250 in the same place, with no blank before the unit.
    EXPECT_EQ(zh->pages().proxies().delay().result(250), QString::fromUtf16(u"延遲：250毫秒"));
    EXPECT_EQ(test::callText(*zh, u"pages.proxies.delay.result", {{QStringLiteral("delay"), TextArg(250)}}),
              QString::fromUtf16(u"延遲：250毫秒"));
    // The corner brackets are part of the fixed wording and close directly around the argument.
    EXPECT_EQ(zh->pages().profiles().activeProfileName(QStringLiteral("home")), QString::fromUtf16(u"目前設定檔：「home」"));
    // The host stands between two ASCII double quotes.
    EXPECT_EQ(zh->dialogs().confirmation().addProfileByDeepLinkWarning().message(QStringLiteral("x.test")),
              QString::fromUtf16(u"來自 \"x.test\" 的外部連結請求添加新配置。您想要匯入嗎？"));

    // The sentence ends on the link, so the list stops at two spans. An extra empty span at the
    // end would fail the comparison.
    EXPECT_EQ(zh->intro().termsAndPolicyCaution(linkTo("t")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"繼續即表示您同意 "), {}},
                               {QString::fromUtf16(u"條款與條件"), QStringLiteral("t")}}));
    // The closing piece starts with the full stop, because the sentence ends right after the
    // second link; link and stop must not run together in one span.
    EXPECT_EQ(zh->dialogs().psiphonLicense().description(linkTo("tos"), linkTo("privacy")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"使用 Psiphon 即表示您同意 "), {}},
                               {QString::fromUtf16(u"服務條款"), QStringLiteral("tos")},
                               {QString::fromUtf16(u" 並確認 "), {}},
                               {QString::fromUtf16(u"隱私權政策"), QStringLiteral("privacy")},
                               {QString::fromUtf16(u"。請在繼續之前仔細閱讀它們。"), {}}}));
    test::expectCreditLine(*zh);
}

TEST(TraditionalChineseTextsTest, PluralsTakeTheFallbackRuleWithItsNotice) {
    const auto zh = traditionalChinese();
    ASSERT_TRUE(zh);
    // 0 has its own empty form, 1 takes One and every other count listed takes Other, round
    // numbers such as 30 and 100 included. A blank stands between number and unit here, unlike in
    // the delay text above.
    test::expectPlurals(*zh, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 小時", u"1 天"},
        {2, PluralForm::Other, u"2 小時", u"2 天"},
        {5, PluralForm::Other, u"5 小時", u"5 天"},
        {11, PluralForm::Other, u"11 小時", u"11 天"},
        {21, PluralForm::Other, u"21 小時", u"21 天"},
        {24, PluralForm::Other, u"24 小時", u"24 天"},
        {30, PluralForm::Other, u"30 小時", u"30 天"},
        {100, PluralForm::Other, u"100 小時", u"100 天"},
    });
}

TEST(TraditionalChineseTextsTest, KeysReadingAsEnglish) {
    const auto t = traditionalChinese();
    ASSERT_TRUE(t);
    const QString inbound = QStringLiteral("pages.settings.inbound.");
    // The balancer strategies listed for simplified Chinese are not here, so in this language they
    // must differ from English, while qrCode must match it. "VPN" and "1-1" in the table above
    // read as in English too; as they are not listed, they have to come from the shared keys.
    const QStringList own = {
        "common.appTitle", "common.url", "common.fragment", "common.psiphon", inbound + "qrCode",
    };
    // A mismatch means that a text became equal to English or stopped being so; own changes only
    // if that is meant for this language alone.
    test::expectSameKeys(test::keysReadingAsEnglish(*t), test::keysEnglishInEveryLanguage() + own);
}

}  // namespace
}  // namespace zarvo
