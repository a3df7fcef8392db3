// The Persian texts as shipped (resources/i18n/fa.json), read through the real engine: the data
// fits the English tree whole, the texts whose exact form matters, the keys that stay as in
// English, the writing rules of Persian as checks over every text, and the plural texts.

#include "core/localization/text_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvo {
namespace {

using test::textOf;
using test::u16;

const QChar kZwnj(0x200C);

std::shared_ptr<const Translations> persian() { return test::loadShipped(AppLocale::fa); }

// A letter of the Persian alphabet (Arabic script letters, Farsi yeh and keheh included).
bool isPersianLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0621 && u <= 0x063A) || (u >= 0x0641 && u <= 0x064A) || u == 0x067E || u == 0x0686 ||
           u == 0x0698 || u == 0x06A9 || u == 0x06AF || u == 0x06CC;
}
bool hasPersianLetter(const QString& s) { return std::ranges::any_of(s, isPersianLetter); }

TEST(PersianTextsTest, TheDataFitsTheEnglishTreeWhole) {
    // No key is left to English; nothing is logged as not fitting, and no link is dropped as a cycle.
    EXPECT_EQ(TextSchema::tree().size(), 504);
    test::expectCompleteAndClean(AppLocale::fa);
}

TEST(PersianTextsTest, TextsWhoseExactFormMatters) {
    const auto t = persian();
    ASSERT_TRUE(t);
    test::expectTexts(*t, {
        {u"common.appTitle", u"Zarvo"},
        {u"pages.settings.chain.psiphon.regions.auto", u"خودکار"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"همه"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"پسوند دامنه"},
        // not keys: a map's own key, another letter case, a leading space, a section
        {u"pages.settings.routing.routeRule.rule.tileTitle", u"<none>"},
        {u"Common.appTitle", u"<none>"},
        {u" common.appTitle", u"<none>"},
        {u"pages.settings", u"<none>"},
        // empty in Persian as in English
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        // the non-joiner is part of the word
        {u"common.sort", u"مرتب\u200cسازی"},
        {u"pages.settings.general.debugMode", u"حالت اشکال\u200cزدایی"},
        {u"dialogs.warpLicense.title", u"رضایت\u200cنامه Cloudflare WARP"},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"وارد کردن قوانین مسیریابی از منابع غیرقابل اعتماد می\u200cتواند ریسک امنیتی باشد\n"
         u"فقط در صورتی که به این لینک اعتماد دارید ادامه دهید"},
        // Latin where Persian keeps it, Persian script where it does not
        {u"common.url", u"URL"},
        {u"common.warp", u"WARP"},
        {u"common.psiphon", u"سایفون"},
        {u"dialogs.psiphonLicense.title", u"قرارداد لایسنس Psiphon"},
        {u"pages.settings.routing.generalOptions.regions.id", u"اندونزی (id)"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"هند (in)"},
        // pairs that English tells apart
        {u"common.kContinue", u"ادامه"},
        {u"common.resume", u"ادامه"},
        {u"common.quit", u"خروج"},
        {u"common.exit", u"خروج"},
        {u"pages.profileDetails.lastUpdate", u"آخرین به\u200cروزرسانی"},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"آخرین به\u200cروزرسانی"},
        {u"components.stats.connection", u"اتصال"},
        {u"connection.connect", u"اتصال"},
        // a trailing space before the version; labels with and without a colon
        {u"dialogs.newVersion.currentVersion", u"نسخه فعلی: "},
        {u"dialogs.newVersion.newVersion", u"نسخه جدید: "},
        {u"dialogs.proxyInfo.fullTag", u"تگ کامل:"},
        {u"dialogs.proxyInfo.isGroup", u"گروه است"},
        // help texts: the field name, a line break, then the example of the same field
        {u"pages.settings.routing.routeRule.rule.validPortRangeEx", u"80 یا 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"\"پورت\" یا \"محدوده پورت\" معتبر مانند\n80 یا 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validIpCidr", u"IP CIDR معتبر مانند\n1.1.1.1 یا 10.0.0.0/24"},
        {u"pages.settings.routing.routeRule.rule.validProcessName",
         u"\"نام فرآیند\" معتبر مانند\nChrome.exe یا google chrome یا chrome"},
        {u"dialogs.newVersion.msg", u"نسخه جدیدی از Zarvo در دسترس است. آیا مایل به به\u200cروزرسانی هستید؟"},
    });
    // Typed members give what the lookup gives.
    EXPECT_EQ(t->dialogs().newVersion().msg(), textOf(*t, u"dialogs.newVersion.msg"));
    EXPECT_EQ(t->pages().home().title(), u16(u"خانه"));
    const TextMap titles = t->pages().settings().routing().routeRule().rule().tileTitle();
    EXPECT_EQ(titles.size(), 16);
    EXPECT_EQ(titles.value(u"domain_suffixe"), u16(u"پسوند دامنه"));
    EXPECT_EQ(titles.value(u"port_range"), u16(u"پورت\u200cهای مقصد"));
}

TEST(PersianTextsTest, ParametersAreInsertedAsGiven) {
    const auto t = persian();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pages().proxies().delay().result(120), u16(u"تأخیر: 120 میلی\u200cثانیه"));  // Western digits
    EXPECT_EQ(t->pages().profiles().msg().update().successNamed(QStringLiteral("Work")),
              u16(u"«Work» با موفقیت به\u200cروز شد"));
    EXPECT_EQ(t->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("r1")),
              u16(u"آیا از حذف قانون «r1» مطمئن هستید؟"));
    EXPECT_EQ(t->pages().settings().routing().generalOptions().perAppProxy().autoSelection().toast().regionNotFound(
                  QStringLiteral("ir")),
              u16(u"انتخاب خودکار برای منطقه \"ir\" یافت نشد"));
    EXPECT_EQ(t->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"), QStringLiteral("10 GB")),
              u16(u"1 GB از 10 GB ترافیک مصرف شده"));

    // An empty host joins the two pieces; quotes and guillemets in a host are kept.
    const auto& add = t->dialogs().confirmation().addProfileByDeepLinkWarning();
    const QString first = u16(u"یک لینک خارجی از «");
    const QString second = u16(u"» درخواست افزودن پروفایل جدید دارد. آیا می\u200cخواهید آن را وارد کنید؟");
    EXPECT_EQ(add.message(QString()), first + second);
    EXPECT_EQ(add.message(u16(u"a\"b«c»")), first + u16(u"a\"b«c»") + second);
    EXPECT_EQ(test::callText(*t, u"dialogs.confirmation.addProfileByDeepLinkWarning.message",
                             {{QStringLiteral("host"), TextArg("x.test")}}),
              add.message(QStringLiteral("x.test")));

    // Names are set in guillemets, the region of the automatic selection in straight quotes.
    const auto all = test::shownTexts(*t, 5);
    for (const char* key : {"pages.profiles.activeProfileName", "pages.profiles.nonActiveProfileName",
                            "pages.profiles.freeSubNotFoundForRegion", "pages.profiles.msg.update.successNamed",
                            "pages.profiles.msg.update.failureNamed", "dialogs.confirmation.routeRule.delete.msg",
                            "dialogs.confirmation.addProfileByDeepLinkWarning.message"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("«<\\w+>»")).match(all.at(QString::fromLatin1(key))).hasMatch());
    }
    for (const char* key : {"pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound",
                            "pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(all.at(QString::fromLatin1(key)).contains(QStringLiteral("\"<region>\"")));
    }
}

TEST(PersianTextsTest, RichTextsGivePersianLinkTexts) {
    const auto t = persian();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->intro().info(linkTo("src"), linkTo("lic")).spans(),
              (QList<RichSpan>{{u16(u"ساخته شده با ❤️ توسط تاوریک - "), {}},
                               {u16(u"متن\u200cباز"), QStringLiteral("src")},
                               {QStringLiteral(" ("), {}},
                               {u16(u"مجوز"), QStringLiteral("lic")},
                               {QStringLiteral(")"), {}}}));
    // The link text of the caution is the text of the terms page's title.
    EXPECT_EQ(t->intro().termsAndPolicyCaution(linkTo("t")).toPlainText(), u16(u"با ادامه، شما با شرایط و ضوابط موافقت می\u200cکنید"));
    EXPECT_EQ(t->intro().termsAndPolicyCaution(linkTo("t")).spans()[1].text, t->pages().about().termsAndConditions());

    const RichText psiphon = t->dialogs().psiphonLicense().description(linkTo("tos"), linkTo("privacy"));
    ASSERT_EQ(psiphon.spans().size(), 5);
    EXPECT_EQ(psiphon.spans()[1], (RichSpan{u16(u"شرایط خدمات"), QStringLiteral("tos")}));
    EXPECT_EQ(psiphon.spans()[3], (RichSpan{u16(u"سیاست حفظ حریم خصوصی"), QStringLiteral("privacy")}));
    EXPECT_TRUE(psiphon.spans()[4].text.contains(u16(u"لطفاً پیش از ادامه، آن\u200cها را با دقت بخوانید.")));
    const RichText warp = t->dialogs().warpLicense().description(linkTo("tos"), linkTo("privacy"));
    EXPECT_EQ(warp.toPlainText(),
              u16(u"Cloudflare WARP یک ارائه\u200cدهنده رایگان WireGuard VPN است. با فعال کردن این گزینه، شما با شرایط "
                 u"خدمات و سیاست حفظ حریم خصوصی Cloudflare WARP موافقت می\u200cکنید."));
}

TEST(PersianTextsTest, KeysEqualToEnglishAreExactlyThoseWithoutAPersianLetter) {
    const auto t = persian();
    const auto en = test::loadTree(AppLocale::en);
    ASSERT_TRUE(t && en);
    const auto persianTexts = test::shownTexts(*t, 5);
    const auto englishTexts = test::shownTexts(*en, 5);
    QStringList withoutPersian;
    for (const auto& [key, text] : persianTexts) {
        if (hasPersianLetter(text)) continue;
        withoutPersian.append(key);
        EXPECT_EQ(text, englishTexts.at(key)) << key.toStdString();
    }
    withoutPersian.sort();
    QStringList expected = {
        "common.appTitle", "common.url", "common.warp", "common.fragment",
        "pages.settings.routing.routeRule.rule.validUrlEx", "pages.settings.routing.routeRule.rule.validProcessPathEx",
        "pages.settings.routing.routeRule.rule.network.tcp", "pages.settings.routing.routeRule.rule.network.udp",
        "pages.settings.routing.routeRule.rule.protocol.tls", "pages.settings.routing.routeRule.rule.protocol.http",
        "pages.settings.routing.routeRule.rule.protocol.quic", "pages.settings.routing.routeRule.rule.protocol.stun",
        "pages.settings.routing.routeRule.rule.protocol.dns", "pages.settings.routing.routeRule.rule.protocol.bittorrent",
        "pages.settings.routing.generalOptions.balancerStrategy.roundRobin",
        "pages.settings.routing.generalOptions.balancerStrategy.consistentHash",
        "pages.settings.routing.generalOptions.balancerStrategy.stickySession",
        "pages.settings.routing.predefinedRules.ads.description",
        "pages.settings.routing.predefinedRules.bypassLan.description", "pages.settings.dns.title",
        "pages.settings.inbound.serviceModes.tun", "pages.settings.inbound.shortServiceModes.tun",
        "pages.settings.inbound.tunImplementations.gvisor", "pages.settings.tlsTricks.packetsTlsHello",
        "pages.settings.tlsTricks.packets1_1", "pages.settings.tlsTricks.packets1_2", "pages.settings.tlsTricks.packets1_3",
        "pages.settings.tlsTricks.packets1_4", "pages.settings.tlsTricks.packets1_5",
        "dialogs.noActiveProfile.helpBtn.url", "dialogs.proxyInfo.ip", "dialogs.proxyInfo.asn",
    };
    expected.sort();
    EXPECT_EQ(expected.size(), 32);
    EXPECT_EQ(withoutPersian, expected);
}

TEST(PersianTextsTest, EveryTextFollowsThePersianWritingRules) {
    const auto t = persian();
    ASSERT_TRUE(t);
    const auto all = test::shownTexts(*t, 5);
    ASSERT_EQ(all.size(), 504u);
    // Words that lose their meaning when the non-joiner between stem and affix is dropped.
    const QStringList joined = {
        u16(u"بهروز"), u16(u"میکن"), u16(u"میشو"), u16(u"میتوان"), u16(u"میخواه"), u16(u"نمیتوان"), u16(u"برنامهها"),
        u16(u"پاکسازی"), u16(u"میلیثانیه"), u16(u"متنباز"), u16(u"کلیپبورد"), u16(u"پیشفرض"), u16(u"اشتراکگذاری"),
        u16(u"فعالسازی"), u16(u"مرتبسازی"), u16(u"پروکسیها"), u16(u"آنها"), u16(u"گزینهها"),
    };
    const QRegularExpression persianDigit(QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    const QRegularExpression marks(QStringLiteral("[\\x{200D}\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    const QRegularExpression latinPunctuation(QStringLiteral("[,;?]"));
    // Tanwin on the alef of these adverbs.
    const QRegularExpression bareAdverb(u16(u"(لطفا|مجددا|بعدا)(?!\u064B)"));
    int withNonJoiner = 0;
    for (const auto& [key, text] : all) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(text.contains(QChar(0x064A))) << "Arabic yeh";
        EXPECT_FALSE(text.contains(QChar(0x0643))) << "Arabic kaf";
        EXPECT_FALSE(persianDigit.match(text).hasMatch());
        EXPECT_FALSE(marks.match(text).hasMatch()) << "direction or joining mark";
        EXPECT_FALSE(bareAdverb.match(text).hasMatch());
        if (hasPersianLetter(text)) {
            EXPECT_FALSE(latinPunctuation.match(text).hasMatch()) << text.toStdString();
        }
        for (const QString& word : joined) EXPECT_FALSE(text.contains(word)) << word.toStdString();
        // A non-joiner stands only inside a word, between two letters.
        for (qsizetype i = text.indexOf(kZwnj); i >= 0; i = text.indexOf(kZwnj, i + 1)) {
            ASSERT_TRUE(i > 0 && i + 1 < text.size());
            EXPECT_TRUE(isPersianLetter(text[i - 1]) && isPersianLetter(text[i + 1])) << i;
        }
        withNonJoiner += text.contains(kZwnj);
    }
    // A tool that strips or adds non-joiners anywhere in the file changes this count.
    EXPECT_EQ(withNonJoiner, 135);
    // The adverbs are in use, with their tanwin.
    EXPECT_EQ(textOf(*t, u"common.later"), u16(u"بعدا\u064B"));
}

TEST(PersianTextsTest, PluralsFollowTheFallbackRule) {
    const auto t = persian();
    ASSERT_TRUE(t);
    test::expectPlurals(*t, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 ساعت", u"1 روز"},
        {2, PluralForm::Other, u"2 ساعت", u"2 روز"},
        {5, PluralForm::Other, u"5 ساعت", u"5 روز"},
        {11, PluralForm::Other, u"11 ساعت", u"11 روز"},
        {21, PluralForm::Other, u"21 ساعت", u"21 روز"},
        {100, PluralForm::Other, u"100 ساعت", u"100 روز"},
    }, test::kZeroOneOther);
}

}  // namespace
}  // namespace zarvo
