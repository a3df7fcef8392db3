// The shipped Russian texts, read through the engine: the language of a first start.

#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::textOf;

// Checks the Russian tree against wording written out in the tests: by full key, through the typed
// accessors, with arguments and link targets filled in, and by count for the plurals. Each test
// that reads texts loads the tree itself through russian() and asserts the pointer before using
// it, so the tests share no state and can run in any order. The expected strings are the shipped
// wording, so a change to one of these Russian texts has to be made here as well.
std::shared_ptr<const Translations> russian() { return test::loadShipped(AppLocale::ru); }

TEST(RussianTextsTest, GivesEveryKeyAndLoadsWithoutComplaint) { test::expectCompleteAndClean(AppLocale::ru); }

TEST(RussianTextsTest, Texts) {
    const auto ru = russian();
    // ASSERT_TRUE leaves the test at once on a null pointer; an EXPECT would go on and dereference
    // it below.
    ASSERT_TRUE(ru);
    test::expectTexts(*ru, {
        {u"common.appTitle", u"Зарво"},
        {u"common.kContinue", u"Продолжить"},
        {u"dialogs.newVersion.msg", u"Доступна новая версия Зарво. Хотите обновить сейчас?"},
        {u"pages.settings.chain.psiphon.regions.auto", u"Авто"},
        {u"pages.settings.chain.psiphon.regions.kIn", u"Индия (in)"},
        {u"pages.settings.routing.predefinedRules.ads.description", u""},
        {u"pages.settings.routing.predefinedRules.bypassLan.description", u""},
        {u"pages.settings.routing.routeRule.rule.protocol.", u"Все"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Суффикс домена"},
        {u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"<none>"},
        {u"pages.settings.routing.routeRule.rule.validPortRange",
         u"Валидный \"Порт\" или \"Диапазон портов\", например\n80 или 1:65000"},
        {u"pages.settings.routing.routeRule.rule.validDomainSuffix", u"Валидный \"Суффикс домена\", например\n.com или .ru"},
        {u"components.stats.speed", u"Скорость"},
        {u"dialogs.newVersion.currentVersion", u"Текущая версия: "},
        {u"Common.appTitle", u"<none>"},
    });
    // The linked texts follow the texts they read.
    EXPECT_EQ(ru->dialogs().newVersion().msg(), textOf(*ru, u"dialogs.newVersion.msg"));
    // Only equality is asked here, so it holds for whatever wording the two share; the row for
    // regions.auto above pins that wording to "Авто". The accessor ends in an underscore because
    // auto is a C++ keyword.
    EXPECT_EQ(ru->pages().settings().chain().psiphon().regions().auto_(), ru->common().auto_());
    // The word for "or" is passed with the blank on either side of it.
    test::expectAddressExamples(*ru, QString::fromUtf16(u" или "));
}

TEST(RussianTextsTest, ParametersAndLinks) {
    const auto ru = russian();
    ASSERT_TRUE(ru);
    // The number goes in as an int and comes out between the fixed pieces "Задержка: " and " мс".
    EXPECT_EQ(ru->pages().proxies().delay().result(125), QString::fromUtf16(u"Задержка: 125 мс"));
    EXPECT_EQ(ru->pages().profiles().msg().update().successNamed(QStringLiteral("Дом")),
              QString::fromUtf16(u"\"Дом\" успешно обновлен"));
    EXPECT_EQ(ru->components().subscriptionInfo().remainingDuration(QStringLiteral("30")),
              QString::fromUtf16(u"осталось 30 дней"));
    EXPECT_EQ(ru->components().subscriptionInfo().remainingTrafficSemanticLabel(QStringLiteral("1 ГБ"),
                                                                                  QStringLiteral("10 ГБ")),
              QString::fromUtf16(u"израсходовано 1 ГБ из 10 ГБ трафика"));
    // A null QString counts as an empty argument: the two quotes stay, with nothing between them.
    EXPECT_EQ(ru->dialogs().confirmation().addProfileByDeepLinkWarning().message(QString()),
              QString::fromUtf16(u"Внешняя ссылка от \"\" запрашивает добавление нового профиля. Хотите импортировать его?"));
    // The text is called by its full key here, with the argument matched by the name "region",
    // instead of through a typed accessor.
    EXPECT_EQ(test::callText(*ru, u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg",
                             {{QStringLiteral("region"), TextArg("ir")}}),
              QString::fromUtf16(u"Функция автовыбора для прокси приложений была отключена из-за смены региона на \"ir\""));

    // A fixed piece has an empty second field and a link piece carries its target there. This
    // sentence ends on the link, so there are two spans and no empty one after it.
    EXPECT_EQ(ru->intro().termsAndPolicyCaution(linkTo("t")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"Продолжая, вы соглашаетесь с "), {}},
                               {QString::fromUtf16(u"Условия использования"), QStringLiteral("t")}}));
    // Distinct targets show which builder filled which place: "tos" has to land on the terms and
    // "privacy" on the policy, so swapped links would fail even with the wording right.
    EXPECT_EQ(ru->dialogs().psiphonLicense().description(linkTo("tos"), linkTo("privacy")).spans(),
              (QList<RichSpan>{{QString::fromUtf16(u"Используя Psiphon, вы соглашаетесь с "), {}},
                               {QString::fromUtf16(u"Условиями обслуживания"), QStringLiteral("tos")},
                               {QString::fromUtf16(u" и подтверждаете "), {}},
                               {QString::fromUtf16(u"Политику конфиденциальности"), QStringLiteral("privacy")},
                               {QString::fromUtf16(u". Пожалуйста, внимательно прочитайте их перед продолжением."), {}}}));
    test::expectCreditLine(*ru);
}

// The last digit picks the form, except that 11 to 14 in the last two digits take Many. So 21 ends
// in 1 and is One, 22 is Few, while 111 also ends in 1 but has 11 as its last two digits and is
// Many. Zero stands outside this: it has its own form with an empty text, where the digits alone
// would give Many.
TEST(RussianTextsTest, PluralsTakeOneFewOrMany) {
    const auto ru = russian();
    ASSERT_TRUE(ru);
    test::expectPlurals(*ru, test::PluralRule::Own, {
        {0, PluralForm::Zero, u"", u""},
        {1, PluralForm::One, u"1 час", u"1 день"},
        {2, PluralForm::Few, u"2 часа", u"2 дня"},
        {5, PluralForm::Many, u"5 часов", u"5 дней"},
        {11, PluralForm::Many, u"11 часов", u"11 дней"},
        {12, PluralForm::Many, u"12 часов", u"12 дней"},
        {14, PluralForm::Many, u"14 часов", u"14 дней"},
        {21, PluralForm::One, u"21 час", u"21 день"},
        {22, PluralForm::Few, u"22 часа", u"22 дня"},
        {100, PluralForm::Many, u"100 часов", u"100 дней"},
        {111, PluralForm::Many, u"111 часов", u"111 дней"},
    });
}

TEST(RussianTextsTest, KeysReadingAsEnglish) {
    const auto t = russian();
    ASSERT_TRUE(t);
    const QString options = QStringLiteral("pages.settings.routing.generalOptions.");
    // options is a QString, so adding a literal to it makes a QString; two plain literals could
    // not be joined with +. The app title is not in the list because Russian writes it in
    // Cyrillic.
    const QStringList own = {
        "common.ok", "common.url", "common.psiphon", options + "balancerStrategy.roundRobin",
        options + "balancerStrategy.consistentHash", options + "balancerStrategy.stickySession",
        "dialogs.proxyInfo.ip", "dialogs.proxyInfo.asn",
    };
    // The left side is worked out from the loaded texts, so translating one of the listed texts,
    // or leaving another in English, calls for a change to own.
    test::expectSameKeys(test::keysReadingAsEnglish(*t), test::keysEnglishInEveryLanguage() + own);
}

}  // namespace
}  // namespace zarvo
