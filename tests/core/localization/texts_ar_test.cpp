// The Arabic texts as shipped, read through the engine: the texts with a value, a name or a
// layout, the operations, the plural forms under the fallback rule, the keys equal to English and
// the Arabic text form as data checks.

#include "core/localization/text_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Loads the shipped Arabic tree. The tests check the pointer with ASSERT before they use it, so a
// failed load ends the test instead of dereferencing null.
std::shared_ptr<const Translations> arabic() { return test::loadShipped(AppLocale::ar); }

// The range runs from hamza to yeh and includes the tatweel U+0640. Vowel marks, digits, the
// Arabic comma and the Arabic question mark lie outside it, so a text made of these alone does not
// count as Arabic.
const QRegularExpression arabicLetter(QStringLiteral("[\\x{0621}-\\x{064A}]"));

TEST(ArabicTextsTest, TextsByDottedKey) {
    const auto ar = arabic();
    ASSERT_TRUE(ar);
    test::expectTexts(*ar, {
        {u"common.appTitle", u"Zarvo"},
        // keys English tells apart that share one Arabic text
        {u"common.quit", u"خروج"},
        {u"common.exit", u"خروج"},
        {u"common.discard", u"تجاهل"},
        {u"common.ignore", u"تجاهل"},
        {u"pages.profileDetails.lastUpdate", u"آخر تحديث"},
        {u"dialogs.sortProfiles.sort.lastUpdate", u"آخر تحديث"},
        {u"common.all", u"الكل"},
        {u"pages.settings.routing.routeRule.rule.network.all", u"الكل"},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"الكل"},
        {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"الكل"},
        {u"pages.settings.chain.psiphon.regions.auto", u"تلقائي"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"لاحقة النطاق"},
        {u"pages.settings.routing.routeRule.rule.outbound.direct_with_fragment", u"مباشر مع Fragment"},
        {u"pages.settings.routing.generalOptions.regions.id", u"إندونيسيا (id)"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"الهند (in)"},
        {u"pages.settings.chain.warp.missingConfig", u"تكوين وارب مفقود"},
        {u"common.url", u"الرابط"},
        {u"common.warp", u"WARP"},
        {u"common.psiphon", u"Psiphon"},
        {u"pages.home.title", u"الرئيسية"},
        {u"dialogs.warpLicense.title", u"موافقة Cloudflare WARP"},
        {u"dialogs.psiphonLicense.title", u"اتفاقية رخصة Psiphon"},
        {u"dialogs.confirmation.addProfileByDeepLinkWarning.title", u"إضافة ملف شخصي؟"},
        {u"connection.connecting", u"جار الاتصال..."},
        {u"pages.proxies.delay.testing", u"التأخير: قيد الاختبار..."},
        {u"pages.proxies.delay.timeout", u"انتهى وقت اختبار التأخير"},
        // spaces, colons and line breaks where English has them
        {u"dialogs.newVersion.currentVersion", u"الإصدار الحالي: "},
        {u"dialogs.newVersion.newVersion", u"الإصدار الجديد: "},
        {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"أنت على وشك زيارة:"},
        {u"dialogs.proxyInfo.fullTag", u"العلامة الكاملة:"},
        {u"dialogs.proxyInfo.isGroup", u"مجموعة"},
        {u"dialogs.proxyInfo.ip", u"IP:"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.routeRule.empty",
         u"لم يتم إضافة قواعد بعد\n\nاضغط على زر + لإنشاء قاعدة جديدة أو اختر من القواعد المحددة مسبقًا"},
        {u"dialogs.noActiveProfile.msg",
         u"للبدء، قم بإضافة ملف اتصال يحتوي على تفاصيل اتصال VPN الخاصة بك.\n\n"
         u"أليس لديك خادم VPN بعد؟ لا تقلق، اتبع الدليل أدناه لإعداد واحد بسرعة ومجانًا."},
        {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
         u"قد يشكل استيراد قواعد التوجيه من مصادر غير موثوقة خطراً أمنياً\nتابع فقط إذا كنت تثق في هذا الرابط"},
        // the tatweel stays where the Arabic text has it
        {u"pages.settings.tlsTricks.mixedSniCase.enable", u"تفعيل الأحرف المختلطة لـ SNI"},
        {u"errors.connectivity.missingVpnPermission", u"إذن الـ VPN مفقود"},
        // linked texts read the Arabic tree
        {u"dialogs.newVersion.msg", u"إصدار جديد من Zarvo متاح. هل ترغب في التحديث الآن؟"},
        {u"pages.settings.routing.routeRule.rule.validPortRange", u"\"منفذ\" أو \"نطاق منافذ\" صالح مثل\n80 or 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", u"\"لاحقة نطاق\" صالحة مثل\n.com or .ir"},
        {u"pages.settings.routing.routeRule.rule.validProcessPath",
         u"\"مسار العملية\" صالح مثل\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"},
        // not keys: nothing
        {u"pages.settings.routing.routeRule.rule.tileTitle", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.protocol", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"Common.appTitle", u"<none>"},
        {u" common.appTitle", u"<none>"},
    });
    // Typed reading gives the same texts.
    EXPECT_EQ(ar->dialogs().newVersion().msg(), test::textOf(*ar, u"dialogs.newVersion.msg"));
    // A map is read in two steps here: the typed members lead to the map, and value() takes only
    // the entry's own key, not the dotted path. Renaming that entry in the data breaks this string
    // without a compile error.
    EXPECT_EQ(ar->pages().settings().routing().routeRule().rule().tileTitle().value(u"domain_suffixe"),
              QString::fromUtf16(u"لاحقة النطاق"));
}

TEST(ArabicTextsTest, TextsWithParameters) {
    const auto ar = arabic();
    ASSERT_TRUE(ar);
    const auto& profiles = ar->pages().profiles();
    // The number is put in with Western digits, also inside Arabic text. The TextForm test refuses
    // Arabic-Indic digits in the data itself, so both sources of digits agree.
    EXPECT_EQ(ar->pages().proxies().delay().result(120), QString::fromUtf16(u"التأخير: 120 مللي ثانية"));
    EXPECT_EQ(profiles.msg().update().successNamed(QStringLiteral("Work")), QString::fromUtf16(u"تم تحديث \"Work\" بنجاح"));
    EXPECT_EQ(profiles.activeProfileName(QStringLiteral("Work")), QString::fromUtf16(u"اسم الملف النشط: \"Work\"."));
    EXPECT_EQ(ar->components().subscriptionInfo().remainingDuration(3), QString::fromUtf16(u"متبقٍ 3 يوم"));
    EXPECT_EQ(ar->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 GB"),
                                                                               QStringLiteral("10 GB")),
              QString::fromUtf16(u"تم استهلاك 1 GB من 10 GB"));
    EXPECT_EQ(ar->dialogs().confirmation().routeRule().delete_().msg(QStringLiteral("ads")),
              QString::fromUtf16(u"هل أنت متأكد من رغبتك في حذف قاعدة \"ads\"؟"));
    // This refers to a section inside the tree that ar owns, so ar has to outlive it.
    const auto& add = ar->dialogs().confirmation().addProfileByDeepLinkWarning();
    // An empty host is not replaced by a placeholder: the two quotes from the text simply stand
    // next to each other.
    EXPECT_EQ(add.message(QString()), QString::fromUtf16(u"رابط خارجي من \"\" يطلب إضافة ملف شخصي جديد. هل تريد استيراده؟"));
    // The value holds a straight quote and a guillemet, and both must come out unchanged.
    // Parameters are inserted as given, with no escaping, even when they contain the same quote
    // that surrounds them in the text.
    EXPECT_EQ(add.message(QStringLiteral("a\"b»")),
              QString::fromUtf16(u"رابط خارجي من \"a\"b»\" يطلب إضافة ملف شخصي جديد. هل تريد استيراده؟"));

    // The two texts that only the dotted-key lookup offers.
    const std::tuple<const char16_t*, const char*, TextArg, const char16_t*> rows[] = {
        {u"components.subscriptionInfo.remainingDurationNew", "duration", 3, u"3 يوم"},
        {u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg", "region", "ru",
         u"تم تعطيل ميزة الاختيار التلقائي للبروكسي بسبب تغيير المنطقة إلى \"ru\""},
    };
    // Here the argument goes in by name, so the name in the row must match the one in the data.
    // TextArg takes a number or a string: with duration = 3 the first row gives "3 يوم", and the
    // second puts "ru" between the quotes.
    for (const auto& [key, arg, value, text] : rows)
        EXPECT_EQ(test::callText(*ar, key, {{QString::fromLatin1(arg), value}}), QString::fromUtf16(text));
}

TEST(ArabicTextsTest, RichTextsCallTheirBuildersInOrder) {
    const auto ar = arabic();
    ASSERT_TRUE(ar);
    // Each builder made from this object notes its name and the link text it was given, as
    // "name=text". The take() calls below each expect only the links of the text just built, so
    // every recorded text needs its own take() before the next one is built.
    test::RecordingBuilders builder;

    const RichText info = ar->intro().info(builder("source"), builder("license"));
    // The order matters as well as the content: the source link comes before the license link in
    // the text, and the builders must be called in that order.
    EXPECT_EQ(builder.take(), QStringList({QString::fromUtf16(u"source=مفتوح المصدر"), QString::fromUtf16(u"license=الرخصة")}));
    // Plain pieces and links alternate, so two links with text before, between and after them make
    // five spans. ASSERT stops the test before spans()[0] is read from a list of the wrong size.
    ASSERT_EQ(info.spans().size(), 5);
    // The heart keeps its variation selector.
    EXPECT_EQ(info.spans()[0], (RichSpan{QString::fromUtf16(u"صُنع بـ \u2764\ufe0f بواسطة Tavrik - "), {}}));

    const RichText terms = ar->intro().termsAndPolicyCaution(builder("tap"));
    // A plain piece carries an empty target and a link carries the one its builder set. This text
    // ends with its link, so there are two spans and no closing piece.
    EXPECT_EQ(terms.spans(), QList<RichSpan>({{QString::fromUtf16(u"بالاستمرار، أنت توافق على "), {}},
                                              {QString::fromUtf16(u"الشروط والأحكام"), QStringLiteral("tap")}}));
    EXPECT_EQ(builder.take(), QStringList({QString::fromUtf16(u"tap=الشروط والأحكام")}));

    const RichText warp = ar->dialogs().warpLicense().description(builder("tos"), builder("privacy"));
    EXPECT_EQ(builder.take(), QStringList({QString::fromUtf16(u"tos=شروط الخدمة"), QString::fromUtf16(u"privacy=سياسة الخصوصية")}));
    // The plain form joins all spans without adding anything, so the spaces around the two link
    // texts must come from the pieces in the data.
    EXPECT_EQ(warp.toPlainText(), QString::fromUtf16(u"Cloudflare WARP هو مزود VPN مجاني لـ WireGuard. بتفعيل هذا "
                                                     u"الخيار، فإنك توافق على شروط الخدمة و سياسة الخصوصية الخاصة "
                                                     u"بـ Cloudflare WARP."));
    // The call order is already covered above, so simple links are enough here. Span 2 is the
    // piece between the two links, and its spaces at both ends keep the words apart.
    const RichText psiphon = ar->dialogs().psiphonLicense().description(linkTo("t"), linkTo("p"));
    EXPECT_EQ(psiphon.spans().size(), 5);
    EXPECT_EQ(psiphon.spans()[2].text, QString::fromUtf16(u" وتقر بـ "));
}

TEST(ArabicTextsTest, PluralsUseTheFallbackRuleWithItsNotice) {
    const auto ar = arabic();
    ASSERT_TRUE(ar);
    // The two, few and many forms are given but never chosen: 2 is not "ساعتان".
    test::expectPlurals(*ar, test::PluralRule::Fallback, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"ساعة واحدة", u"يوم واحد"},
        {2, PluralForm::Other, u"2 ساعة", u"2 يوم"},
        {3, PluralForm::Other, u"3 ساعة", u"3 يوم"},
        {5, PluralForm::Other, u"5 ساعة", u"5 يوم"},
        {11, PluralForm::Other, u"11 ساعة", u"11 يوم"},
        {21, PluralForm::Other, u"21 ساعة", u"21 يوم"},
        {100, PluralForm::Other, u"100 ساعة", u"100 يوم"},
    });
}

TEST(ArabicTextsTest, ScriptsOfThePlainTexts) {
    const auto ar = arabic();
    ASSERT_TRUE(ar);
    // 37 texts read as in English, and only those lack an Arabic letter.
    const QStringList equal = test::keysReadingAsEnglish(*ar, test::KeysRead::PlainAndMapEntries);
    // The number is tied to the shipped data: translating one of these texts, or adding one that
    // stays as in English, changes it. On failure the keys are listed, which shows which one came
    // or went.
    EXPECT_EQ(equal.size(), 37) << equal.join(QLatin1Char('\n')).toStdString();
    // This example text is also linked into validPortRange, which is why the Arabic help text
    // above ends with "80 or 1:65000".
    EXPECT_TRUE(equal.contains(QStringLiteral("pages.settings.routing.routeRule.rule.validPortRangeEx")));
    EXPECT_TRUE(equal.contains(QStringLiteral("dialogs.noActiveProfile.helpBtn.url")));

    const auto texts = test::dataTexts(AppLocale::ar);
    // Finds texts without an Arabic letter that differ from English too, which would be neither a
    // translation nor a text kept on purpose. The two kinds must stay the same as those behind the
    // list of equal keys; another kind added only here would be reported although that list never
    // looked at it. The empty description of the ads rule has no Arabic letter either and passes
    // because it is empty in English as well.
    const QStringList withoutArabic = test::textsWhere(texts, [&](const QString& key, const test::DataText& t) {
        return (t.kind == TextKind::Plain || t.kind == TextKind::MapEntry) && !t.text.contains(arabicLetter) &&
               !equal.contains(key);
    });
    EXPECT_TRUE(withoutArabic.isEmpty()) << withoutArabic.join(QLatin1Char('\n')).toStdString();

    // Technical and service names stay in Latin letters inside Arabic texts.
    static const QRegularExpression latinLetter(QStringLiteral("[A-Za-z]"));
    // Counts the texts that hold both scripts: "إندونيسيا (id)" is one, "WARP" alone is not.
    // Writing a service name in Arabic letters, or the reverse, moves the number.
    const QStringList mixed = test::textsWhere(texts, [&](const QString&, const test::DataText& t) {
        return (t.kind == TextKind::Plain || t.kind == TextKind::MapEntry) && t.text.contains(arabicLetter) &&
               t.text.contains(latinLetter);
    });
    EXPECT_EQ(mixed.size(), 89);
}

TEST(ArabicTextsTest, TextForm) {
    const auto texts = test::dataTexts(AppLocale::ar);
    // With no texts at all, every search below would find no fault and the test would pass without
    // having checked anything.
    ASSERT_FALSE(texts.empty());
    // A pattern that must match in no text, with the name shown when it does.
    struct Rule {
        const char* what;
        QRegularExpression fault;
    };
    // The tatweel pattern has two halves, and either one is a fault. In "لـ SNI" a space follows
    // the tatweel and ل stands before it, so neither half matches. "لـSNI" fails the first half,
    // and a tatweel after a letter other than ل or ب fails the second.
    const Rule rules[] = {
        {"Arabic-Indic digits", QRegularExpression(QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"))},
        {"joining or direction controls",
         QRegularExpression(QStringLiteral("[\\x{061C}\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"))},
        // Persian letters (peh, tcheh, jeh, keheh, gaf, Farsi yeh) and the Persian comma forms.
        {"letters outside Arabic", QRegularExpression(QStringLiteral("[\\x{067E}\\x{0686}\\x{0698}\\x{06A9}\\x{06AF}\\x{06CC}]"))},
        // Vowel marks: only the double fatha, double kasra, damma and shadda.
        {"other vowel marks", QRegularExpression(QStringLiteral("[\\x{064C}\\x{064E}\\x{0650}\\x{0652}-\\x{065F}\\x{0670}]"))},
        // The tatweel only in the prefixes لـ and بـ before a Latin word or the heart.
        {"tatweel elsewhere", QRegularExpression(QStringLiteral("\\x{0640}(?! )|(?<![لب])\\x{0640}"))},
        {"curly quotes or guillemets", QRegularExpression(QStringLiteral("[\\x{201C}\\x{201D}\\x{00AB}\\x{00BB}]"))},
        {"ellipsis character", QRegularExpression(QStringLiteral("\\x{2026}"))},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        // An invalid pattern matches nothing, so without this check a typing error in the table
        // would look like a rule that all texts obey.
        ASSERT_TRUE(rule.fault.isValid()) << rule.fault.errorString().toStdString();
        const QStringList faults =
            test::textsWhere(texts, [&](const QString&, const test::DataText& t) { return t.text.contains(rule.fault); });
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Sentences with Arabic words take the Arabic comma, semicolon and question mark.
    static const QRegularExpression latinPunctuation(QStringLiteral("[,;?]"));
    // Only texts with an Arabic letter are held to this, so purely Latin ones such as addresses
    // and examples may keep their marks. Full stops, colons and brackets are not in the class and
    // are allowed in both.
    const QStringList punctuation = test::textsWhere(texts, [&](const QString&, const test::DataText& t) {
        return t.text.contains(arabicLetter) && t.text.contains(latinPunctuation);
    });
    EXPECT_TRUE(punctuation.isEmpty()) << punctuation.join(QLatin1Char('\n')).toStdString();

    // Question marks, straight double quotes and line breaks stand where English has them; plain
    // texts begin and end with a space where English does.
    const QStringList layout = test::layoutUnlikeEnglish(AppLocale::ar, QChar(0x061F));
    // The call above passes U+061F, the Arabic question mark, as the mark that has to stand where
    // English has "?".
    EXPECT_TRUE(layout.isEmpty()) << layout.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zarvo
