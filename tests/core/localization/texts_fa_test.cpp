// The Persian texts as shipped (resources/i18n/fa.json), read through the real engine: the data
// fits the English tree whole, the texts whose exact form matters, the keys that stay as in
// English, the writing rules of Persian as checks over every text, and the plural texts.

#include "core/localization/plural_rules.h"
#include "core/localization/text_catalog.h"
#include "core/localization/text_schema.h"
#include "core/localization/text_test_support.h"

#include "support/log_capture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace zarvo {
namespace {

using test::textOf;

const QChar kZwnj(0x200C);

std::shared_ptr<const Translations> persian() { return test::loadTree(AppLocale::fa, embeddedTextDataDir()); }

QString fa(const char16_t* text) { return QString::fromUtf16(text); }

// Every key of the tree as the reader sees it: texts as they are, texts with parameters with each
// argument given as "<name>", plurals for 5, rich texts as plain text.
std::map<QString, QString> readAll(const Translations& t) {
    const TextSchema& schema = TextSchema::tree();
    std::map<QString, QString> out;
    for (int id = 0; id < schema.size(); ++id) {
        const QString& key = schema.key(id);
        const auto value = t[key];
        if (!value) {
            ADD_FAILURE() << "no value for " << key.toStdString();
            continue;
        }
        if (const auto* text = std::get_if<QString>(&*value)) {
            out[key] = *text;
            continue;
        }
        const auto& function = std::get<TextFunction>(*value);
        if (function.kind() == TextKind::Rich) {
            QHash<QString, LinkSpanBuilder> builders;
            for (const QString& name : function.argumentNames()) builders.insert(name, linkTo(name));
            out[key] = function.build(builders).value().toPlainText();
        } else {
            QHash<QString, TextArg> args;
            for (const QString& name : function.argumentNames())
                args.insert(name, name == u"n" ? TextArg(5) : TextArg(u'<' + name + u'>'));
            out[key] = function.call(args).value();
        }
    }
    return out;
}

// A letter of the Persian alphabet (Arabic script letters, Farsi yeh and keheh included).
bool isPersianLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0621 && u <= 0x063A) || (u >= 0x0641 && u <= 0x064A) || u == 0x067E || u == 0x0686 ||
           u == 0x0698 || u == 0x06A9 || u == 0x06AF || u == 0x06CC;
}
bool hasPersianLetter(const QString& s) { return std::ranges::any_of(s, isPersianLetter); }

TEST(PersianTextsTest, TheDataFitsTheEnglishTreeWhole) {
    QFile file(embeddedTextDataDir() + QStringLiteral("/fa.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = TextCatalog::read(file.readAll(), QStringLiteral("fa"), TextSchema::tree());
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    EXPECT_EQ(read->problems, QStringList());
    EXPECT_EQ(read->catalog->givenCount(), 489);  // no key is left to English

    // Nothing is logged as not fitting, and no link is dropped as a cycle.
    test::LogCapture log;
    const auto tree = persian();
    ASSERT_TRUE(tree);
    EXPECT_EQ(log.messages(QStringLiteral("Translations")), QStringList());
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
    EXPECT_EQ(t->pages().home().title(), fa(u"خانه"));
    const TextMap titles = t->pages().settings().routing().routeRule().rule().tileTitle();
    EXPECT_EQ(titles.size(), 16);
    EXPECT_EQ(titles.value(u"domain_suffixe"), fa(u"پسوند دامنه"));
    EXPECT_EQ(titles.value(u"port_range"), fa(u"پورت\u200cهای مقصد"));
}

TEST(PersianTextsTest, ParametersAreInsertedAsGiven) {
    const auto t = persian();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pages().proxies().delay().result(120), fa(u"تأخیر: 120 میلی\u200cثانیه"));  // Western digits
    EXPECT_EQ(t->pages().profiles().msg().update().successNamed(QStringLiteral("Work")),
              fa(u"«Work» با موفقیت به\u200cروز شد"));
    EXPECT_EQ(t->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("r1")),
              fa(u"آیا از حذف قانون «r1» مطمئن هستید؟"));
    EXPECT_EQ(t->pages().settings().routing().generalOptions().perAppProxy().autoSelection().toast().regionNotFound(
                  QStringLiteral("ir")),
              fa(u"انتخاب خودکار برای منطقه \"ir\" یافت نشد"));
    EXPECT_EQ(t->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"), QStringLiteral("10 GB")),
              fa(u"1 GB از 10 GB ترافیک مصرف شده"));

    // An empty host joins the two pieces; quotes and guillemets in a host are kept.
    const auto& add = t->dialogs().confirmation().addProfileByDeepLinkWarning();
    const QString first = fa(u"یک لینک خارجی از «");
    const QString second = fa(u"» درخواست افزودن پروفایل جدید دارد. آیا می\u200cخواهید آن را وارد کنید؟");
    EXPECT_EQ(add.message(QString()), first + second);
    EXPECT_EQ(add.message(fa(u"a\"b«c»")), first + fa(u"a\"b«c»") + second);
    const auto message = (*t)[u"dialogs.confirmation.addProfileByDeepLinkWarning.message"];
    ASSERT_TRUE(message && std::holds_alternative<TextFunction>(*message));
    EXPECT_EQ(std::get<TextFunction>(*message).call({{QStringLiteral("host"), TextArg("x.test")}}),
              add.message(QStringLiteral("x.test")));

    // Names are set in guillemets, the region of the automatic selection in straight quotes.
    const auto all = readAll(*t);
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
              (QList<RichSpan>{{fa(u"ساخته شده با ❤️ توسط تاوریک - "), {}},
                               {fa(u"متن\u200cباز"), QStringLiteral("src")},
                               {QStringLiteral(" ("), {}},
                               {fa(u"مجوز"), QStringLiteral("lic")},
                               {QStringLiteral(")"), {}}}));
    // The link text of the caution is the text of the terms page's title.
    EXPECT_EQ(t->intro().termsAndPolicyCaution(linkTo("t")).toPlainText(), fa(u"با ادامه، شما با شرایط و ضوابط موافقت می\u200cکنید"));
    EXPECT_EQ(t->intro().termsAndPolicyCaution(linkTo("t")).spans()[1].text, t->pages().about().termsAndConditions());

    const RichText psiphon = t->dialogs().psiphonLicense().description(linkTo("tos"), linkTo("privacy"));
    ASSERT_EQ(psiphon.spans().size(), 5);
    EXPECT_EQ(psiphon.spans()[1], (RichSpan{fa(u"شرایط خدمات"), QStringLiteral("tos")}));
    EXPECT_EQ(psiphon.spans()[3], (RichSpan{fa(u"سیاست حفظ حریم خصوصی"), QStringLiteral("privacy")}));
    EXPECT_TRUE(psiphon.spans()[4].text.contains(fa(u"لطفاً پیش از ادامه، آن\u200cها را با دقت بخوانید.")));
    const RichText warp = t->dialogs().warpLicense().description(linkTo("tos"), linkTo("privacy"));
    EXPECT_EQ(warp.toPlainText(),
              fa(u"Cloudflare WARP یک ارائه\u200cدهنده رایگان WireGuard VPN است. با فعال کردن این گزینه، شما با شرایط "
                 u"خدمات و سیاست حفظ حریم خصوصی Cloudflare WARP موافقت می\u200cکنید."));
}

TEST(PersianTextsTest, KeysEqualToEnglishAreExactlyThoseWithoutAPersianLetter) {
    const auto t = persian();
    const auto en = test::loadTree(AppLocale::en);
    ASSERT_TRUE(t && en);
    const auto persianTexts = readAll(*t);
    const auto englishTexts = readAll(*en);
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
    const auto all = readAll(*t);
    ASSERT_EQ(all.size(), 489u);
    // Words that lose their meaning when the non-joiner between stem and affix is dropped.
    const QStringList joined = {
        fa(u"بهروز"), fa(u"میکن"), fa(u"میشو"), fa(u"میتوان"), fa(u"میخواه"), fa(u"نمیتوان"), fa(u"برنامهها"),
        fa(u"پاکسازی"), fa(u"میلیثانیه"), fa(u"متنباز"), fa(u"کلیپبورد"), fa(u"پیشفرض"), fa(u"اشتراکگذاری"),
        fa(u"فعالسازی"), fa(u"مرتبسازی"), fa(u"پروکسیها"), fa(u"آنها"), fa(u"گزینهها"),
    };
    const QRegularExpression persianDigit(QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    const QRegularExpression marks(QStringLiteral("[\\x{200D}\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    const QRegularExpression latinPunctuation(QStringLiteral("[,;?]"));
    // Tanwin on the alef of these adverbs.
    const QRegularExpression bareAdverb(fa(u"(لطفا|مجددا|بعدا)(?!\u064B)"));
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
    EXPECT_EQ(withNonJoiner, 125);
    // The adverbs are in use, with their tanwin.
    EXPECT_EQ(textOf(*t, u"common.later"), fa(u"بعدا\u064B"));
}

TEST(PersianTextsTest, PluralsFollowTheFallbackRule) {
    const auto t = persian();
    ASSERT_TRUE(t);
    PluralFormsGiven given{};
    given[int(PluralForm::Zero)] = given[int(PluralForm::One)] = given[int(PluralForm::Other)] = true;
    const auto hour = (*t)[u"common.interval.hour"];
    ASSERT_TRUE(hour && std::holds_alternative<TextFunction>(*hour));
    for (const qint64 n : {0, 1, 2, 5, 11, 21, 100}) {
        SCOPED_TRACE(n);
        const auto form = selectPluralForm(u"fa", n, given);
        EXPECT_EQ(form, n == 0 ? PluralForm::Zero : n == 1 ? PluralForm::One : PluralForm::Other);
        const QString number = n == 0 ? QString() : QString::number(n);
        EXPECT_EQ(t->common().interval().hour(n), n == 0 ? QString() : number + fa(u" ساعت"));
        EXPECT_EQ(t->common().interval().day(n), n == 0 ? QString() : number + fa(u" روز"));
        EXPECT_EQ(std::get<TextFunction>(*hour).call({{QStringLiteral("n"), TextArg(n)}}), t->common().interval().hour(n));
    }
}

}  // namespace
}  // namespace zarvo
