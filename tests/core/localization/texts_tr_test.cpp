// The shipped Turkish texts, read through the engine.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Checks the Turkish tree against expected wording by key, as a whole map, with arguments and
// links filled in, and by count. Every test that compares wording gets its own tree from turkish()
// and stops if there is none, so no test depends on another. Much of it guards what is particular
// to this language: English words left in place, suffixes that follow a link, and plurals that go
// by the fallback rule.
std::shared_ptr<const Translations> turkish() { return test::loadShipped(AppLocale::tr); }

TEST(TurkishTextsTest, GivesEveryKeyAndLoadsWithoutComplaint) { test::expectCompleteAndClean(AppLocale::tr); }

TEST(TurkishTextsTest, Texts) {
    const auto tr = turkish();
    ASSERT_TRUE(tr);
    // Two neighbouring keys show how exact the lookup is: "domain_suffixe" has a text and
    // "domain_suffix" has none. "Common.cancel" likewise gives nothing, because the first letter
    // differs from "common.cancel".
    test::expectTexts(*tr, {
        {u"pages.settings.routing.routeRule.rule.validPortRange",
         u"Geçerli \"Port\" veya \"Port Aralığı\", örn.\n80 veya 1:65000"},
        // The title opens the sentence.
        {u"dialogs.newVersion.msg", u"Zarvo'ın yeni bir sürümü mevcut. Şimdi güncellemek ister misiniz?"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Otomatik"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Tümü"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Alan adı son eki"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"components.stats.speed", u"Hız"},
        {u"common.cancel", u"İptal"},
        {u"Common.cancel", u"<none>"},
        // English words the Turkish texts keep.
        {u"pages.settings.general.memoryLimit", u"Memory limit"},
        {u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin", u"Round Robin"},
        {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Balancer stratejisi"},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.bypass", u"Bypass"},
        {u"pages.settings.inbound.directPort", u"Direct portu"},
        {u"pages.settings.tlsTricks.packets", u"Fragmentation Paketleri"},
        {u"common.fragment", u"Fragment"},
        // Two texts end in the blank before the version number.
        {u"dialogs.newVersion.currentVersion", u"Mevcut sürüm: "},
        {u"dialogs.newVersion.newVersion", u"Yeni sürüm: "},
    });
    const TextMap titles = tr->pages().settings().routing().routeRule().rule().tileTitle();
    // front() and back() need a list that is not empty, so the size is asserted before them.
    // Together the three checks pin the number of entries and both ends of their order, so adding
    // a title to the map means changing the 16 as well.
    ASSERT_EQ(titles.size(), 16);
    EXPECT_EQ(titles.keys().front(), QStringLiteral("name"));
    EXPECT_EQ(titles.keys().back(), QStringLiteral("domain_regex"));
    test::expectAddressExamples(*tr, QStringLiteral(" veya "));
}

TEST(TurkishTextsTest, ParametersAndLinks) {
    const auto tr = turkish();
    ASSERT_TRUE(tr);
    // The unit follows the number without a blank in this language.
    EXPECT_EQ(tr->pages().proxies().delay().result(125), QStringLiteral("Gecikme: 125ms"));
    // Arguments may open the text.
    EXPECT_EQ(tr->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("ads")),
              QString::fromUtf16(u"\"ads\" kuralını silmek istediğinizden emin misiniz?"));
    // The argument lands between two fixed pieces, "kalan " and " gün".
    EXPECT_EQ(tr->components().subscriptionInfo().remainingDuration(QStringLiteral("3")), QString::fromUtf16(u"kalan 3 gün"));

    // The link stands between two fixed pieces.
    EXPECT_EQ(tr->intro().termsAndPolicyCaution(linkTo("t")).spans(),
              (QList<RichSpan>{{QStringLiteral("Devam ederek "), {}},
                               {QString::fromUtf16(u"Şartlar ve Koşullar"), QStringLiteral("t")},
                               {QString::fromUtf16(u" kabul etmiş olursunuz"), {}}}));
    // The suffixes that Turkish adds to the linked names open the fixed piece after each link,
    // apostrophe first. They stay outside the link, so what can be clicked is the bare name, and
    // five spans alternate between fixed text and link.
    EXPECT_EQ(tr->dialogs().psiphonLicense().description(linkTo("tos"), linkTo("privacy")).spans(),
              (QList<RichSpan>{{QStringLiteral("Psiphon'u kullanarak, "), {}},
                               {QString::fromUtf16(u"Hizmet Şartları"), QStringLiteral("tos")},
                               {QString::fromUtf16(u"'nı kabul etmiş olursunuz ve "), {}},
                               {QString::fromUtf16(u"Gizlilik Politikası"), QStringLiteral("privacy")},
                               {QString::fromUtf16(u"'nı onaylamış olursunuz. Lütfen devam etmeden önce bunları dikkatle okuyun."), {}}}));
    const QList<RichSpan> info = test::expectCreditLine(*tr);
    // The size is asserted because info[3], the fourth span, is read next, and indexing past the
    // end of a QList is not allowed.
    ASSERT_EQ(info.size(), 5);
    EXPECT_EQ(info[3].text, QStringLiteral("Licence"));  // the English word
}

TEST(TurkishTextsTest, PluralsTakeTheFallbackRuleWithItsNotice) {
    const auto tr = turkish();
    ASSERT_TRUE(tr);
    // Apart from the empty zero form, only 1 stands alone and every other count listed takes
    // Other. 21 is therefore Other here, where Russian makes it One. The noun does not change
    // after a number, "1 saat" and "2 saat", so the wording cannot show which form was chosen and
    // the form column has to.
    test::expectPlurals(*tr, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 saat", u"1 gün"},
        {2, PluralForm::Other, u"2 saat", u"2 gün"},
        {5, PluralForm::Other, u"5 saat", u"5 gün"},
        {11, PluralForm::Other, u"11 saat", u"11 gün"},
        {21, PluralForm::Other, u"21 saat", u"21 gün"},
        {24, PluralForm::Other, u"24 saat", u"24 gün"},
        {100, PluralForm::Other, u"100 saat", u"100 gün"},
    });
}

TEST(TurkishTextsTest, KeysReadingAsEnglish) {
    const auto t = turkish();
    ASSERT_TRUE(t);
    const QString rule = QStringLiteral("pages.settings.routing.routeRule.rule.");
    const QString options = QStringLiteral("pages.settings.routing.generalOptions.");
    const QString inbound = QStringLiteral("pages.settings.inbound.");
    // Some of these are words the Turkish texts keep from English, such as "Memory limit",
    // "Bypass" and "Fragment", which the table in Texts pins by their wording. The three prefixes
    // are QStrings so that + can join a literal to them.
    const QStringList own = {
        "common.appTitle", "common.url", "common.fragment", "common.psiphon", "pages.settings.general.memoryLimit",
        rule + "outbound.proxy", options + "regions.tr", options + "perAppProxy.modes.proxy",
        options + "perAppProxy.modes.bypass", inbound + "shortServiceModes.proxy", "pages.settings.chain.warp.port",
        "dialogs.proxyInfo.port", "dialogs.proxyInfo.ip", "dialogs.proxyInfo.asn",
    };
    // own holds only what is particular to Turkish; keys that read as English in every language
    // come from the helper and would be repeated if listed here too.
    test::expectSameKeys(test::keysReadingAsEnglish(*t), test::keysEnglishInEveryLanguage() + own);
}

}  // namespace
}  // namespace zarvo
